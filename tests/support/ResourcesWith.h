// ResourcesWith: a resource folder of a test's own, made from the files the
// level system reads in a folder of the tree (the level file, the schema,
// the level-up script), with some of them replaced or other files added, so
// a case can change what it needs and nothing else.
#pragma once

#include <map>
#include <string>

#include "tests/support/TempDir.h"

namespace testsupport {

// The bundled resources (resources/).
std::string BundledResources();

// Copies the three files from the folder `from` (with its trailing '/') to
// `dir` below `below` ("" or "old/"), unless `replacements` gives one of
// them, then writes each replacement (a path relative to the folder -> its
// content); returns the folder with its trailing '/'.
std::string ResourcesWith(const TempDir& dir, const std::string& from,
                          const std::map<std::string, std::string>& replacements = {},
                          const std::string& below = "");

}  // namespace testsupport
