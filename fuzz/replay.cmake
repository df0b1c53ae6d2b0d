# Replay programs: every fuzz target compiled with a plain main that runs the
# files of its saved corpus, under whatever compiler and sanitizers the test
# build uses. Each becomes the CTest test fuzz_replay_<name>. Included from
# tests/CMakeLists.txt.
include(${CMAKE_CURRENT_LIST_DIR}/FuzzTargets.cmake)

add_library(fuzzreplay STATIC ${LEVELMODULE_FUZZ_DIR}/ReplayMain.cpp)
target_link_libraries(fuzzreplay PUBLIC testsupport)

foreach(name ${LEVELMODULE_FUZZ_TARGETS})
  levelmodule_needs_refhost(${LEVELMODULE_FUZZ_DIR}/${name}_fuzz.cpp needs_host)
  if(needs_host AND NOT LEVELMODULE_BUILD_REFHOST)
    continue()
  endif()
  add_executable(replay_${name} ${LEVELMODULE_FUZZ_DIR}/${name}_fuzz.cpp)
  target_link_libraries(replay_${name} PRIVATE fuzzreplay)
  if(needs_host)
    target_link_libraries(replay_${name} PRIVATE designer)
  endif()
  add_test(NAME fuzz_replay_${name}
           COMMAND replay_${name} ${LEVELMODULE_FUZZ_DIR}/corpus/${name})
endforeach()
