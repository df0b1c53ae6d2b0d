#include "level/ReloadRules.h"

#include <algorithm>

#include "Utility/LevelFileRules.h"

namespace level {
namespace {

// A level's cost as the level check reads it: the stored 32-bit value.
int32_t Cost(const std::vector<uint32_t>& table, int32_t level) {
    const size_t at = static_cast<size_t>(level);
    return at < table.size() ? static_cast<int32_t>(table[at]) : 0;
}

// The first level 2..maxLevel that costs 0 or less (no entry reads as 0),
// 0 when there is none.
int32_t FirstStop(const std::vector<uint32_t>& table, int32_t maxLevel) {
    for (int32_t level = 2; level <= maxLevel; ++level)
        if (Cost(table, level) <= 0) return level;
    return 0;
}

// The highest level a player of level 1 can rise to on the table.
int32_t HighestReachable(const std::vector<uint32_t>& table, int32_t maxLevel) {
    const int32_t stop = FirstStop(table, maxLevel);
    return stop != 0 ? stop - 1 : std::max(maxLevel, 1);
}

std::string Place(const std::string& path, size_t line) {
    return path + ":" + std::to_string(line) + ": ";
}

}  // namespace

std::string ReloadRefusal(const ReloadCandidate& next, const std::vector<uint32_t>& current,
                          int32_t currentMax) {
    const LevelFileDiagnosis diagnosis = DiagnoseLevelFile(next.bytes, next.ini);
    if (!diagnosis.Usable()) return Place(next.path, diagnosis.line) + diagnosis.cause;
    const int32_t stop = FirstStop(next.table, next.maxLevel);
    const int32_t reached = HighestReachable(current, currentMax);
    if (stop == 0 || stop > reached) return "";
    size_t line = LineOfLevelEntry(next.bytes, next.ini, stop);
    const bool listed = line != 0;
    if (!listed) line = LineOfLevelEntry(next.bytes, next.ini, stop - 1);
    const std::string level = "level " + std::to_string(stop);
    const std::string what = listed ? level + " costs " + std::to_string(Cost(next.table, stop))
                                    : level + " has no entry";
    return Place(next.path, line) + what + ": players of level " + std::to_string(stop - 1) +
           " would stop there, below level " + std::to_string(reached) +
           " that they reach on the table in force";
}

}  // namespace level
