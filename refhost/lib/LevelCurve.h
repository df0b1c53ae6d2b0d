// LevelCurve: what `levelhost curve` shows a game designer, the experience
// each level costs and the total from level 1, as a text table and as an SVG
// chart written by hand (no plotting library).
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
// Whether the module's INI reader can load that file. When it cannot, the
// module falls back to defaults that are no curve of the designer's.
bool LevelDefineReadable(const std::string& resources);

enum class CurveLoad { Loaded, NoFile, ModuleFailed };
// Loads the module library `modulePath`, initialises it on `resources` and
// reads its curve; the notes are the module's Echo lines. Otherwise `error`
// says why: the level file is unreadable, or the module failed to load or
// initialise.
CurveLoad LoadLevelCurve(const std::string& modulePath, const std::string& resources,
                         LevelCurve& curve, std::string& error);

// One row per level (stops of cost 0 in a row share one row), with the
// notes first.
std::string FormatCurveTable(const LevelCurve& curve);

// A 960 x 600 SVG document: levels along x, the cost on the left axis, the
// total on the right axis, stops as red bands. Well-formed XML, ASCII only.
std::string RenderCurveSvg(const LevelCurve& curve);

// "7" or "7..9": how levels are named in the table and the chart.
std::string LevelRange(int32_t from, int32_t to);

// `levelhost curve`: prints the table to `out` and, when `svgPath` is not
// empty, writes the chart there. 0 done, 1 the module failed or the chart
// could not be written, 2 the level definition file is missing (messages on
// `err`).
int RunLevelCurve(const std::string& modulePath, const std::string& resources,
                  const std::string& svgPath, FILE* out, FILE* err);

}  // namespace refhost
