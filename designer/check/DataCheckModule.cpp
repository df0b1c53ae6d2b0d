// The level file against the module: the table the checker reads from the
// file must be the curve the module answers through ILevelSystem once it has
// loaded the same file. A difference means the module given with --module
// reads the file otherwise than the checker, so the other findings may not
// hold for it.
#include "designer/check/DataCheck.h"
#include "designer/shared/LevelCurve.h"

namespace refhost {
namespace {

int32_t ListedCost(const LevelDefineCheck& levels, int32_t level) {
    const auto found = levels.levels.find(level);
    return found == levels.levels.end() ? 0 : found->second;
}

// Levels from `from` on that the file gives a cost other than 0.
int32_t FirstCostedFrom(const LevelDefineCheck& levels, int32_t from) {
    for (auto it = levels.levels.lower_bound(from); it != levels.levels.end(); ++it)
        if (it->second != 0) return it->first;
    return 0;
}

}  // namespace

std::vector<DataFinding> CompareWithModule(const std::string& file, const std::string& module,
                                           const LevelDefineCheck& levels,
                                           const LevelCurve& curve) {
    std::vector<DataFinding> findings;
    const std::string who = "the module " + module;
    if (curve.maxLevel != levels.maxLevel) {
        findings.push_back(DataFinding{
            file, 0, "module-differs",
            who + " answers MaxLevel " + std::to_string(curve.maxLevel) + ", the file gives " +
                std::to_string(levels.maxLevel) + ": it reads this file otherwise"});
        return findings;
    }
    int32_t firstLevel = 0, moduleCost = 0, fileCost = 0, differing = 0;
    auto compare = [&](int32_t level, int32_t cost) {
        if (cost == ListedCost(levels, level)) return;
        if (differing++ == 0) {
            firstLevel = level;
            moduleCost = cost;
            fileCost = ListedCost(levels, level);
        }
    };
    for (const CurveLevel& entry : curve.levels)
        if (entry.level >= 2) compare(entry.level, entry.cost);
    if (curve.unlistedFrom > 0) {
        const int32_t costed = FirstCostedFrom(levels, curve.unlistedFrom);
        if (costed > 0) compare(costed, 0);
    }
    if (differing > 0) {
        std::string more;
        if (differing > 1) more = " (and more levels differ)";
        findings.push_back(DataFinding{
            file, 0, "module-differs",
            who + " answers " + std::to_string(moduleCost) + " experience for level " +
                std::to_string(firstLevel) + ", the file gives " + std::to_string(fileCost) + more +
                ": it reads this file otherwise"});
    }
    return findings;
}

}  // namespace refhost
