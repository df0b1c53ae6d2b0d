// The level definition file: where it lies, its sections and keys, and the
// MaxLevel values the module accepts. The level system reads it and the
// reference host's data checker judges it; both take the names and limits
// from here so they cannot drift apart.
//
// The file is an INI file (CIniFile). [PlayerLevelDefine] MaxLevel gives M,
// the highest level (100 when the section or key is missing); each item of a
// section spelled exactly [PlayerLevelUpgradeExp] gives the experience of
// level L (its key) for 1 <= L <= M.
#pragma once

#include <cstdint>

namespace level_define {

// Relative to the host's resource path, composed with a backslash.
constexpr const char* kFile = "Rule\\LevelDefine.ini";
// The same with '/', as the designer tools name it to a designer.
constexpr const char* kFileWithSlash = "Rule/LevelDefine.ini";

constexpr bool SameButSeparators(const char* a, const char* b) {
    for (; *a != 0 && *b != 0; ++a, ++b)
        if (*a != *b && !((*a == '\\' || *a == '/') && (*b == '\\' || *b == '/'))) return false;
    return *a == *b;
}
static_assert(SameButSeparators(kFile, kFileWithSlash), "one file, two spellings");
constexpr const char* kDefineSection = "PlayerLevelDefine";
constexpr const char* kMaxLevelKey = "MaxLevel";
constexpr const char* kUpgradeSection = "PlayerLevelUpgradeExp";

constexpr int32_t kDefaultMaxLevel = 100;
// A MaxLevel outside these is refused and the default used instead: -1 (an
// empty table) is the lowest size that exists, and beyond the largest no
// game means it while the table would take hundreds of MB or more.
constexpr int32_t kLowestMaxLevel = -1;
constexpr int32_t kLargestMaxLevel = 10000000;

constexpr bool IsUsableMaxLevel(int32_t maxLevel) {
    return maxLevel >= kLowestMaxLevel && maxLevel <= kLargestMaxLevel;
}

}  // namespace level_define
