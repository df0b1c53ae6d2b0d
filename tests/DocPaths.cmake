# The documents name levelhost where the scripts build it: scripts/demo.sh
# and the render scripts build build/release/refhost/levelhost, so a reader
# can paste the command. A placeholder folder (build/.../) is left alone.
#
# cmake -DSOURCE_DIR=... -P DocPaths.cmake
file(GLOB documents ${SOURCE_DIR}/docs/*.md)
list(APPEND documents ${SOURCE_DIR}/README.md)
set(wrong)
foreach(document ${documents})
  file(STRINGS ${document} lines REGEX "build/[A-Za-z0-9_./-]*levelhost")
  foreach(line IN LISTS lines)
    string(REGEX MATCHALL "build/[A-Za-z0-9_./-]*levelhost" paths "${line}")
    foreach(path IN LISTS paths)
      if(NOT path STREQUAL "build/release/refhost/levelhost" AND NOT path MATCHES "^build/\\.\\.\\./")
        cmake_path(GET document FILENAME name)
        list(APPEND wrong "${name}: ${path}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(wrong)
  list(JOIN wrong "\n  " shown)
  message(FATAL_ERROR "levelhost paths that no script builds:\n  ${shown}")
endif()
