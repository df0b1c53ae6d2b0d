# Hardening checks of the test build, included from tests/CMakeLists.txt:
#  - fuzz_replay_<name>: every fuzz target replays its saved corpus (replay.cmake);
#  - levelhost_memcheck_*: levelhost runs the bundled demo under valgrind
#    memcheck (valgrind.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/replay.cmake)
if(LEVELMODULE_BUILD_REFHOST)
  include(${CMAKE_CURRENT_LIST_DIR}/valgrind.cmake)
endif()
