// LevelFileRules: the level definition file (module/LevelDefineFile.h) as
// the level table reads it, for everyone who reads or judges that file: the
// level system loads its table through ForEachLevelEntry, its reload refuses
// a file DiagnoseLevelFile finds unusable, and the designer tools and the
// data checker say the same before they use a file. One copy of each rule,
// so the tools cannot drift from the module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Utility/IniFile.h"
#include "module/LevelDefineFile.h"

// The MaxLevel the table is sized by: the value read, or the default when the
// key is missing or the value refused.
int32_t LevelFileMaxLevel(const CIniFile& ini);

// Calls visit(level, valueText) for each item of each section spelled
// exactly like the upgrade section, in file order (so the last line for a
// level wins), whose key reads as a level 1..maxLevel. Other items (level 0,
// keys that are no number, levels out of range) are dropped.
template <typename Visit>
void ForEachLevelEntry(const CIniFile& ini, int32_t maxLevel, Visit&& visit) {
    for (size_t section = 0; section < ini.GetSectionCount(); ++section) {
        if (std::strcmp(ini.GetSectionByIndex(section), level_define::kUpgradeSection) != 0) continue;
        ini.ForEachItem(section, [&](const char* key, const char* value) {
            const int32_t level = IniParseInteger(key);
            if (level >= 1 && level <= maxLevel) visit(level, value);
        });
    }
}

// What keeps the module from reading a level file as meant.
enum class LevelFileDefect {
    None,
    Utf16,             // a UTF-16 byte order mark
    Utf32,             // a UTF-32 byte order mark
    NulBytes,          // NUL bytes (wide text without a mark)
    // With MaxLevel 2 or more (below, no level has a cost to read):
    NoUpgradeSection,  // no section spelled exactly [PlayerLevelUpgradeExp]
    NoLevelEntry,      // that section gives no level 1..MaxLevel
};

struct LevelFileDiagnosis {
    LevelFileDefect defect = LevelFileDefect::None;
    size_t line = 0;    // where it shows; 0 for the whole file
    std::string cause;  // a plain sentence, "" for None

    bool Usable() const { return defect == LevelFileDefect::None; }
};

// Judges the file's `bytes`, which `ini` holds loaded (LoadFromText).
LevelFileDiagnosis DiagnoseLevelFile(const std::string& bytes, const CIniFile& ini);

// The line of the entry that gives `level` its cost (the last one listing it
// in the section the level table reads), 0 when none. `ini` holds `bytes`.
size_t LineOfLevelEntry(const std::string& bytes, const CIniFile& ini, int32_t level);
