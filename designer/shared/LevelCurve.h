// LevelCurve: the level curve as a loaded module answers it, the experience
// each level costs and the total from level 1. Every designer command reads
// it; `levelhost curve` prints it (designer/curve/CurveCommand.h).
//
// The curve is what a level module answers through ILevelSystem
// (GetMaxLevel, GetUpgradeExp) once it has loaded a resource directory: the
// module library the user names is loaded and initialised by a reference
// host, as `levelhost --module X` runs it. A level L >= 2 whose cost is 0 or
// less (no entry, a 0, a negative value) is a stop: a player of level L - 1
// never leaves it, so every level above the first stop is unreachable.
//
// All results are plain values owned by the caller.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "module/ILevelSystem.h"

namespace refhost {

struct CurveLevel {
    int32_t level = 0;
    int32_t cost = 0;        // E[level], compared signed like the module does
    bool stop = false;       // level >= 2 and cost <= 0
    bool reachable = false;  // no stop at or below this level
    int64_t total = 0;       // experience from level 1 to this level, when reachable
};

struct LevelCurve {
    int32_t maxLevel = 0;
    // Levels 1..levels.size(). A long tail of levels that cost 0 is cut after
    // its first level (the stop) and summarised by `unlistedFrom`.
    std::vector<CurveLevel> levels;
    int32_t unlistedFrom = 0;  // > 0: levels unlistedFrom..maxLevel cost 0, not in `levels`
    std::vector<std::string> notes;  // what the module reported while loading
};

// The curve a running module answers (no notes).
LevelCurve ReadLevelCurve(ILevelSystem& levels);

// The level definition file under `resources` (a directory; a trailing '/'
// is optional), composed as the module composes it ("...Rule\LevelDefine.ini").
std::string LevelDefinePath(const std::string& resources);

enum class CurveLoad { Loaded, NoFile, ModuleFailed };
// Starts the module library `modulePath` on `resources` (StartModuleOn) and
// reads its curve; the notes are the module's Echo lines. Otherwise `error`
// says why: the level file is unreadable, or the module failed to load or
// start.
CurveLoad LoadLevelCurve(const std::string& modulePath, const std::string& resources,
                         LevelCurve& curve, std::string& error);

// "7" or "7..9": how levels are named in the table and the chart.
std::string LevelRange(int32_t from, int32_t to);

// The last index of the run of rows that starts at `first`: the rows after
// it for which `joins(index)` holds, up to `count`. The tables print a run
// as one row named by LevelRange.
template <typename Joins>
size_t RunEnd(size_t first, size_t count, Joins&& joins) {
    size_t last = first;
    while (last + 1 < count && joins(last + 1)) ++last;
    return last;
}

}  // namespace refhost
