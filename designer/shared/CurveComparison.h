// CurveComparison: two level curves lined up level by level, the old one
// (the live game's) and a new one, with the hours a pace run takes on each:
// what `levelhost impact` prints in full and `levelhost design` sums up.
// Results are plain values owned by the caller.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "designer/shared/LevelCurve.h"
#include "designer/shared/PaceRun.h"

namespace refhost {

// One level in both curves. A side without the level (above its MaxLevel)
// has `present` false; hours are below 0 when the pace run did not reach
// the level or no pace was given.
struct ImpactSide {
    bool present = false;
    int32_t cost = 0;
    bool reachable = false;
    int64_t total = 0;  // from level 1, when reachable
    double hours = -1.0;
};

struct ImpactLevel {
    int32_t level = 0;
    ImpactSide before;
    ImpactSide after;
};

struct LevelImpact {
    int32_t oldMaxLevel = 0;
    int32_t newMaxLevel = 0;
    std::vector<ImpactLevel> levels;  // from level 2, up to the last level either curve lists
    int32_t unlistedFrom = 0;  // > 0: levels unlistedFrom..the higher MaxLevel cost 0 in both
    std::vector<std::string> oldNotes, newNotes;
    bool withPace = false;
    PaceResult oldPace, newPace;
};

// Lines up the two curves (and the two pace runs, when not null).
LevelImpact CompareCurves(const LevelCurve& before, const LevelCurve& after,
                          const PaceResult* oldPace = nullptr, const PaceResult* newPace = nullptr);

// What changed in sum: the MaxLevel, the experience from level 1 to the top,
// the levels that become unreachable or reachable and, with pace runs, how
// each run ends.
std::string FormatImpactSummary(const LevelImpact& impact, const LevelCurve& before,
                                const LevelCurve& after);

}  // namespace refhost
