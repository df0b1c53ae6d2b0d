// Paths that the build hands to the tests.
#pragma once

namespace testpaths {
constexpr const char* kSourceDir = LEVELMODULE_SOURCE_DIR;
constexpr const char* kTestData = LEVELMODULE_TEST_DATA;
constexpr const char* kModuleLibrary = LEVELMODULE_LIBRARY_PATH;
constexpr const char* kLevelhost = LEVELHOST_PATH;
}  // namespace testpaths
