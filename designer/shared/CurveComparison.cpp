// Lining up two curves and summing up what changed.
#include "designer/shared/CurveComparison.h"

#include <algorithm>

namespace refhost {
namespace {

// A level above the curve's MaxLevel is absent and keeps every default. A level in the cut
// zero-cost tail, past levels.size(), is present but keeps cost 0, unreachable and total 0. Hours
// come only from a given pace run.
ImpactSide SideOf(const LevelCurve& curve, const PaceResult* pace, int32_t level) {
    ImpactSide side;
    side.present = level <= curve.maxLevel;
    if (!side.present) return side;
    if (static_cast<size_t>(level) <= curve.levels.size()) {
        const CurveLevel& entry = curve.levels[static_cast<size_t>(level) - 1];
        side.cost = entry.cost;
        side.reachable = entry.reachable;
        side.total = entry.total;
    }
    // A run records every level it passes, in order, from the one above its start.
    const int64_t index = pace == nullptr ? -1 : int64_t{level} - pace->startLevel - 1;
    if (index >= 0 && index < static_cast<int64_t>(pace->levels.size()))
        side.hours = pace->levels[static_cast<size_t>(index)].totalHours;
    return side;
}

// "levels 56..60 become unreachable" for each run of levels that passes the test.
template <typename Test>
std::string Runs(const LevelImpact& impact, Test&& test, const std::string& what) {
    std::string text;
    const auto& levels = impact.levels;
    // Rows are consecutive levels, so each maximal stretch of passing rows becomes one line,
    // "level 56" or "levels 56..60". `i` then jumps to the stretch's end so no level is reported
    // twice.
    for (size_t i = 0; i < levels.size(); ++i) {
        if (!test(levels[i])) continue;
        const size_t last = RunEnd(i, levels.size(), [&](size_t k) { return test(levels[k]); });
        text += (last > i ? "levels " : "level ") + LevelRange(levels[i].level, levels[last].level) +
                " " + what + "\n";
        i = last;
    }
    return text;
}

// The experience from level 1 to the highest level a curve lets players reach.
std::string ToTheTop(const LevelCurve& curve) {
    const CurveLevel* top = nullptr;
    // Reachability only turns off going up the curve, so the last reachable entry is the top.
    // Level 1 is reachable whenever it is listed, so only a curve with no listed levels (MaxLevel
    // below 1) has none.
    for (const CurveLevel& level : curve.levels)
        if (level.reachable) top = &level;
    if (top == nullptr) return "none (no level)";
    return std::to_string(top->total) + " (to level " + std::to_string(top->level) + ")";
}

}  // namespace

LevelImpact CompareCurves(const LevelCurve& before, const LevelCurve& after,
                          const PaceResult* oldPace, const PaceResult* newPace) {
    LevelImpact impact;
    impact.oldMaxLevel = before.maxLevel;
    impact.newMaxLevel = after.maxLevel;
    impact.oldNotes = before.notes;
    impact.newNotes = after.notes;
    // Hours are compared only when both runs are given; with either one missing, neither side gets
    // hours.
    impact.withPace = oldPace != nullptr && newPace != nullptr;
    if (impact.withPace) {
        impact.oldPace = *oldPace;
        impact.newPace = *newPace;
    }
    const auto listed = static_cast<int32_t>(std::max(before.levels.size(), after.levels.size()));
    for (int32_t level = 2; level <= listed; ++level) {
        impact.levels.push_back({level, SideOf(before, impact.withPace ? oldPace : nullptr, level),
                                 SideOf(after, impact.withPace ? newPace : nullptr, level)});
    }
    // Example: both curves list 40 levels and one has MaxLevel 100, so levels 41..100 are the cut
    // zero-cost tail and unlistedFrom is 41.
    if (std::max(before.maxLevel, after.maxLevel) > std::max(listed, 1))
        impact.unlistedFrom = std::max(listed, 1) + 1;
    return impact;
}

std::string FormatImpactSummary(const LevelImpact& impact, const LevelCurve& before, const LevelCurve& after) {
    std::string text = "MaxLevel: " + std::to_string(impact.oldMaxLevel) + " -> " +
                       std::to_string(impact.newMaxLevel) + "\n";
    text += "experience from level 1 to the top: " + ToTheTop(before) + " -> " + ToTheTop(after) + "\n";
    text += Runs(impact, [](const ImpactLevel& r) { return r.before.reachable && !r.after.reachable; },
                 "become unreachable");
    text += Runs(impact, [](const ImpactLevel& r) { return !r.before.reachable && r.after.reachable; },
                 "become reachable");
    if (impact.withPace) {
        text += "pace, old curve: " + impact.oldPace.EndText() + "\n";
        text += "pace, new curve: " + impact.newPace.EndText() + "\n";
    }
    return text;
}

}  // namespace refhost
