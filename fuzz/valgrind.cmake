# levelhost_memcheck_readable / _json: levelhost with the module library runs the bundled demo
# under valgrind memcheck; any memory error or leak fails the test.
#
# Valgrind cannot run a program built with AddressSanitizer, so in a
# sanitizer build the library, the reference host and levelhost are compiled
# a second time without sanitizers (memcheck_* targets, part of the normal
# build). Without the sanitizers the ordinary targets are used. Off when
# valgrind is not installed or LEVELMODULE_MEMCHECK_TEST is OFF.
option(LEVELMODULE_MEMCHECK_TEST "Run levelhost under valgrind memcheck in the tests" ON)
find_program(VALGRIND_EXECUTABLE valgrind)
if(NOT LEVELMODULE_MEMCHECK_TEST OR NOT VALGRIND_EXECUTABLE)
  return()
endif()

# Removes the sanitizer flags a target took from its directory.
function(levelmodule_without_sanitizers target)
  foreach(property COMPILE_OPTIONS LINK_OPTIONS)
    get_target_property(options ${target} ${property})
    if(options)
      list(FILTER options EXCLUDE REGEX "sanitize")
      set_property(TARGET ${target} PROPERTY ${property} "${options}")
    endif()
  endforeach()
endfunction()

if(LEVELMODULE_SANITIZE)
  # The same layers as the ordinary build: the host links utility and
  # platform only, the module adds the level layer.
  add_library(memcheck_utility STATIC ${LEVELMODULE_PLATFORM_SOURCES} ${LEVELMODULE_TABLE_SOURCES}
                                      ${LEVELMODULE_UTILITY_SOURCES})
  add_dependencies(memcheck_utility double_byte_tables)
  target_include_directories(memcheck_utility PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(memcheck_utility PUBLIC PkgConfig::TINYXML PkgConfig::ICU ${CMAKE_DL_LIBS})

  add_library(memcheck_module SHARED ${LEVELMODULE_LEVEL_SOURCES}
                                     ${PROJECT_SOURCE_DIR}/module/ModuleCreator.cpp
                                     ${PROJECT_SOURCE_DIR}/module/LevelSystemModuleCreator.cpp
                                     ${PROJECT_SOURCE_DIR}/module/Exports.cpp)
  target_link_libraries(memcheck_module PRIVATE memcheck_utility)
  target_link_options(memcheck_module PRIVATE
                      -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/exports.map
                      -Wl,--exclude-libs,ALL)

  pkg_check_modules(MEMCHECK_LUA REQUIRED IMPORTED_TARGET lua5.4)
  file(GLOB MEMCHECK_REFHOST_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/refhost/lib/*.cpp)
  add_library(memcheck_refhost STATIC ${MEMCHECK_REFHOST_SOURCES})
  target_link_libraries(memcheck_refhost PUBLIC memcheck_utility PkgConfig::MEMCHECK_LUA ${CMAKE_DL_LIBS})
  target_compile_definitions(memcheck_refhost PUBLIC
    LEVELHOST_MODULE_FROM_EXE="${LEVELHOST_MODULE_FROM_EXE}"
    LEVELHOST_RESOURCES_FROM_EXE="${LEVELHOST_RESOURCES_FROM_EXE}")

  file(GLOB_RECURSE MEMCHECK_DESIGNER_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/designer/*/*.cpp)
  pkg_check_modules(MEMCHECK_LIBCRYPTO REQUIRED IMPORTED_TARGET libcrypto)
  add_library(memcheck_designer STATIC ${MEMCHECK_DESIGNER_SOURCES})
  target_link_libraries(memcheck_designer PUBLIC memcheck_refhost PRIVATE PkgConfig::MEMCHECK_LIBCRYPTO PkgConfig::SIMDJSON)
  target_compile_definitions(memcheck_designer PRIVATE LEVELHOST_VERSION="${PROJECT_VERSION}")

  add_executable(memcheck_levelhost ${PROJECT_SOURCE_DIR}/designer/levelhost.cpp)
  target_link_libraries(memcheck_levelhost PRIVATE memcheck_designer)

  foreach(target memcheck_utility memcheck_module memcheck_refhost memcheck_designer memcheck_levelhost)
    levelmodule_without_sanitizers(${target})
  endforeach()
  set(memcheck_host memcheck_levelhost)
  set(memcheck_library memcheck_module)
else()
  set(memcheck_host levelhost)
  set(memcheck_library LevelModule)
endif()

# The readable transcript and the JSON one take different printing paths.
foreach(form readable json)
  set(extra)
  if(form STREQUAL "json")
    set(extra --json)
  endif()
  add_test(NAME levelhost_memcheck_${form}
           COMMAND ${VALGRIND_EXECUTABLE} --tool=memcheck --quiet --error-exitcode=99
                   --leak-check=full --show-leak-kinds=definite,indirect,possible
                   --errors-for-leak-kinds=definite,indirect,possible
                   $<TARGET_FILE:${memcheck_host}> ${extra}
                   --module $<TARGET_FILE:${memcheck_library}>
                   --resources ${PROJECT_SOURCE_DIR}/resources/)
  set_tests_properties(levelhost_memcheck_${form} PROPERTIES TIMEOUT 120)
endforeach()

# xml_cut_utf8_memcheck: the XML loader on files cut inside a UTF-8
# character (tests/memcheck/XmlCutUtf8.cpp). TinyXML comes from the system,
# not built with the sanitizers, so only memcheck sees a read past the text.
add_executable(memcheck_xml_cut ${PROJECT_SOURCE_DIR}/tests/memcheck/XmlCutUtf8.cpp)
if(LEVELMODULE_SANITIZE)
  target_link_libraries(memcheck_xml_cut PRIVATE memcheck_utility)
  levelmodule_without_sanitizers(memcheck_xml_cut)
else()
  target_link_libraries(memcheck_xml_cut PRIVATE utility)
endif()
add_test(NAME xml_cut_utf8_memcheck
         COMMAND ${VALGRIND_EXECUTABLE} --tool=memcheck --quiet --error-exitcode=99
                 --leak-check=full --errors-for-leak-kinds=definite,indirect,possible
                 $<TARGET_FILE:memcheck_xml_cut>)
set_tests_properties(xml_cut_utf8_memcheck PROPERTIES TIMEOUT 120)
