# Installs the build into a fresh prefix, moves the installed tree elsewhere
# (nothing may depend on where it was installed), then:
#  - runs the installed levelhost without arguments: it must find the module
#    and the sample resources beside itself;
#  - builds a consumer through find_package (a linked program and the minimal
#    host, which must not link the library) and runs both;
#  - builds the linked program again through pkg-config and runs it.
#
# cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DCXX=... -DCXX_FLAGS=...
#       -DOLD_DEFAULTS=... -P InstallAndConsume.cmake
cmake_minimum_required(VERSION 3.25)

function(run)
  cmake_parse_arguments(RUN "" "WORKING_DIRECTORY;OUTPUT" "COMMAND" ${ARGN})
  if(NOT RUN_WORKING_DIRECTORY)
    set(RUN_WORKING_DIRECTORY ${WORK_DIR})
  endif()
  execute_process(COMMAND ${RUN_COMMAND} WORKING_DIRECTORY ${RUN_WORKING_DIRECTORY}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    string(JOIN " " shown ${RUN_COMMAND})
    message(FATAL_ERROR "failed (${status}): ${shown}\n${out}\n${err}")
  endif()
  if(RUN_OUTPUT)
    set(${RUN_OUTPUT} "${out}" PARENT_SCOPE)
  endif()
endfunction()

function(expect_in text expected what)
  string(FIND "${text}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${what}: expected \"${expected}\" in:\n${text}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
run(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/installed)
file(RENAME ${WORK_DIR}/installed ${WORK_DIR}/moved)
set(prefix ${WORK_DIR}/moved)

foreach(file bin/levelhost lib/libLevelModule.so.1 lib/pkgconfig/LevelModule.pc
             lib/cmake/LevelModule/LevelModuleConfig.cmake include/LevelModule/module/Exports.h
             share/levelmodule/demo.lua share/levelmodule/Rule/LevelDefine.ini
             share/doc/levelmodule/LICENSE share/doc/levelmodule/CHANGELOG.md
             share/doc/levelmodule/embedding.md)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# levelhost: its defaults are found from its own folder, and none of the
# build tree's paths are in the installed program.
run(COMMAND ${prefix}/bin/levelhost OUTPUT out)
expect_in("${out}" "module ${prefix}/lib/libLevelModule.so.1 " "installed levelhost")
expect_in("${out}" "resources ${prefix}/share/levelmodule/" "installed levelhost")
expect_in("${out}" "summary: 1 player" "installed levelhost")
foreach(old ${OLD_DEFAULTS})
  file(STRINGS ${prefix}/bin/levelhost found REGEX "${old}")
  if(found)
    message(FATAL_ERROR "the installed levelhost still holds the build path ${old}")
  endif()
endforeach()

# find_package: the linked program and the minimal host.
run(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/install/consumer -B ${WORK_DIR}/consumer
            -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
            -DMINIMAL_HOST_DIR=${SOURCE_DIR}/examples/minimal-host)
run(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/consumer)
run(COMMAND ${WORK_DIR}/consumer/linked OUTPUT out)
expect_in("${out}" "interface 0x20010011" "linked through find_package")
run(COMMAND ${WORK_DIR}/consumer/minimal-host/minimal-host ${prefix}/lib/libLevelModule.so.1
            ${prefix}/share/levelmodule OUTPUT out)
expect_in("${out}" "level 3, experience 80 of 660" "minimal host through find_package")
run(COMMAND readelf -d ${WORK_DIR}/consumer/minimal-host/minimal-host OUTPUT dynamic)
string(FIND "${dynamic}" "libLevelModule" needed)
if(NOT needed EQUAL -1)
  message(FATAL_ERROR "the headers-only minimal host links libLevelModule:\n${dynamic}")
endif()

# pkg-config, from the moved tree.
set(pkg ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${prefix}/lib/pkgconfig pkg-config)
run(COMMAND ${pkg} --cflags --libs LevelModule OUTPUT flags)
run(COMMAND ${pkg} --variable=module LevelModule OUTPUT module)
string(STRIP "${module}" module)
if(NOT EXISTS "${module}")
  message(FATAL_ERROR "pkg-config names the module ${module}, which does not exist")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS}")
run(COMMAND ${CXX} -std=c++17 ${cxx_flags} ${SOURCE_DIR}/tests/install/consumer/linked.cpp
            ${flags} -o ${WORK_DIR}/linked-pc)
run(COMMAND ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${prefix}/lib ${WORK_DIR}/linked-pc OUTPUT out)
expect_in("${out}" "interface 0x20010011" "linked through pkg-config")
file(REMOVE_RECURSE ${WORK_DIR})
