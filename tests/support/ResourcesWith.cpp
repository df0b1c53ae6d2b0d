/*
 * Builds a resource folder inside a TempDir. It copies the three files the module reads, unless a
 * test replaces them, and then writes each replacement.
 */
#include "tests/support/ResourcesWith.h"

#include "tests/support/TestPaths.h"

namespace testsupport {

// The resources in the source tree, with a trailing slash so that relative file names can be
// appended.
std::string BundledResources() { return std::string(testpaths::kSourceDir) + "/resources/"; }

std::string ResourcesWith(const TempDir& dir, const std::string& from,
                          const std::map<std::string, std::string>& replacements,
                          const std::string& below) {
    for (const char* file : {"Rule/LevelDefine.ini", "Struct/LevelSystem.xml", "Player/Player.lua"})
        if (replacements.count(file) == 0) dir.Write(below + file, TempDir::Read(from + file));
    // Replacements may also add files beyond the three.
    for (const auto& [file, content] : replacements) dir.Write(below + file, content);
    return dir.Path() + below;
}

}  // namespace testsupport
