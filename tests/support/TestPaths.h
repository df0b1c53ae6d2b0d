// Paths that the build hands to the tests.
#pragma once

namespace testpaths {
constexpr const char* kSourceDir = LEVELMODULE_SOURCE_DIR;
constexpr const char* kTestData = LEVELMODULE_TEST_DATA;
constexpr const char* kModuleLibrary = LEVELMODULE_LIBRARY_PATH;
// Known only to the tests that link the reference host.
#ifdef LEVELHOST_PATH
constexpr const char* kLevelhost = LEVELHOST_PATH;
// The stand-in module libraries (levelhost_fixture_*.so).
constexpr const char* kFixtureModules = LEVELMODULE_FIXTURE_DIR;
#endif
}  // namespace testpaths
