// The rules a reload of the level table on a live game keeps: a new file
// replaces the table in force only when no player could be frozen by it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Utility/IniFile.h"

namespace level {

// A level file read for a reload: its bytes, the reader holding them, and
// the table built from them.
struct ReloadCandidate {
    const std::string& path;
    const std::string& bytes;
    const CIniFile& ini;
    int32_t maxLevel;
    const std::vector<uint32_t>& table;  // E[0..maxLevel]
};

// Why the candidate must not replace `current` (E[0..currentMax]), "" when
// nothing keeps it out; the text starts with "path:line: " and names the
// level. Refused: a file the module cannot read as meant (LevelFileRules),
// and a stop (a level 2..maxLevel without an entry, or costing 0 or less) at
// or below the highest level players can reach on the current table. A lower
// MaxLevel alone is the designer's choice.
std::string ReloadRefusal(const ReloadCandidate& next, const std::vector<uint32_t>& current,
                          int32_t currentMax);

}  // namespace level
