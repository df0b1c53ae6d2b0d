# Configures, builds and runs the ThreadSanitizer build of the thread-safety
# test (CMakeLists.txt beside this file). Called by CTest with
#   -DSOURCE=<this folder> -DBINARY=<build folder> -DCOMPILER=<C++ compiler>
#   [-DLAUNCHER=<compiler launcher>] [-DJOBS=<parallel jobs>]
# Fails on the first step that fails; any report of the sanitizer fails the run.
foreach(step configure build run)
  if(step STREQUAL "configure")
    set(command ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -DCMAKE_BUILD_TYPE=RelWithDebInfo
                -DCMAKE_CXX_COMPILER=${COMPILER} -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
  elseif(step STREQUAL "build")
    set(command ${CMAKE_COMMAND} --build ${BINARY} --parallel ${JOBS})
  else()
    set(ENV{TSAN_OPTIONS} "halt_on_error=1 exitcode=66 second_deadlock_stack=1")
    set(command ${BINARY}/thread_safety_test)
  endif()
  execute_process(COMMAND ${command} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  # Kernels with more address randomisation than this sanitizer knows stop
  # it at start-up; without randomisation it runs.
  if(step STREQUAL "run" AND output MATCHES "unexpected memory mapping")
    execute_process(COMMAND setarch -R ${command} RESULT_VARIABLE result OUTPUT_VARIABLE output
                    ERROR_VARIABLE output)
  endif()
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "thread sanitizer build, ${step} failed (${result}):\n${output}")
  endif()
endforeach()
message(STATUS "${output}")
