// The level curve: reading it from a started level module.
#include "designer/shared/LevelCurve.h"

#include <algorithm>

#include "designer/shared/StartModule.h"
#include "module/LevelDefineFile.h"
#include "platform/Files.h"

namespace refhost {
namespace {

// E[L] for 2 <= L <= M: what a player of level L - 1 needs for the next.
int32_t Cost(ILevelSystem& levels, int32_t level) {
    return static_cast<int32_t>(levels.GetUpgradeExp(level - 1));
}

// Levels 1..M from the module's answers; a tail of zeros after the last
// level that costs something is kept up to its first level only.
void FillLevels(ILevelSystem& levels, LevelCurve& curve) {
    const int32_t maxLevel = curve.maxLevel;
    int32_t lastCosted = 1;
    for (int32_t level = maxLevel; level >= 2; --level) {
        if (Cost(levels, level) != 0) {
            lastCosted = level;
            break;
        }
    }
    const int32_t shown = std::min(maxLevel, lastCosted + 1);
    if (shown < maxLevel) curve.unlistedFrom = shown + 1;
    bool reachable = true;
    int64_t total = 0;
    for (int32_t level = 1; level <= shown; ++level) {
        CurveLevel entry;
        entry.level = level;
        entry.cost = level >= 2 ? Cost(levels, level) : 0;
        entry.stop = level >= 2 && entry.cost <= 0;
        if (entry.stop) reachable = false;
        if (level >= 2 && reachable) total += entry.cost;
        entry.reachable = reachable;
        entry.total = reachable ? total : 0;
        curve.levels.push_back(entry);
    }
}

}  // namespace

std::string LevelRange(int32_t from, int32_t to) {
    return from == to ? std::to_string(from) : std::to_string(from) + ".." + std::to_string(to);
}

LevelCurve ReadLevelCurve(ILevelSystem& levels) {
    LevelCurve curve;
    curve.maxLevel = levels.GetMaxLevel();
    if (curve.maxLevel >= 1) FillLevels(levels, curve);
    return curve;
}

std::string LevelDefinePath(const std::string& resources) {
    return platform::WithTrailingSlash(resources) + level_define::kFile;
}

CurveLoad LoadLevelCurve(const std::string& modulePath, const std::string& resources,
                         LevelCurve& curve, std::string& error) {
    curve = LevelCurve{};
    const StartedModule started = StartModuleOn(modulePath, resources);
    if (!started.Started()) {
        error = started.error;
        return started.status == kExitUsage ? CurveLoad::NoFile : CurveLoad::ModuleFailed;
    }
    curve = ReadLevelCurve(*started.host->LevelSystem());
    curve.notes = started.notes;
    return CurveLoad::Loaded;
}

}  // namespace refhost
