#include <cstdio>
#include <cstring>
#include <string>

#include "Utility/IniFile.h"
#include "host/IKernel.h"
#include "level/LevelSystem.h"
#include "module/LevelDefineFile.h"

// The level table: E[0..M] from the level definition file, and the two level
// queries that read it.

namespace {

using level_define::kDefaultMaxLevel;
using level_define::kUpgradeSection;

// Applies every item of each section spelled exactly like the upgrade
// section, in file order, so the last line for a level wins. Levels outside
// 1..M and keys that are no number (level 0) are dropped.
void ApplyUpgradeExp(const CIniFile& ini, int32_t maxLevel, std::vector<uint32_t>& table) {
    for (size_t section = 0; section < ini.GetSectionCount(); ++section) {
        if (std::strcmp(ini.GetSectionByIndex(section), kUpgradeSection) != 0) continue;
        ini.ForEachItem(section, [&](const char* key, const char* value) {
            const int32_t level = IniParseInteger(key);
            if (level >= 1 && level <= maxLevel)
                table[level] = static_cast<uint32_t>(IniParseInteger(value));
        });
    }
}

}  // namespace

bool LevelSystem::LoadResource(IKernel* kernel) {
    levelTable_.clear();
    const char* resourcePath = kernel->GetResourcePath();
    const std::string path = std::string(resourcePath ? resourcePath : "") + level_define::kFile;

    CIniFile ini(path.c_str());
    if (!ini.LoadFromFile()) {
        kernel->Echo("[Error]LevelSystem::LoadResource: No found file:");
        kernel->Echo(path.c_str());
    }

    int32_t maxLevel =
        ini.ReadInteger(level_define::kDefineSection, level_define::kMaxLevelKey, kDefaultMaxLevel);
    if (!level_define::IsUsableMaxLevel(maxLevel)) {
        // Treated like a missing key: the default size, the items applied.
        char line[128];
        std::snprintf(line, sizeof line,
                      "[Error]LevelSystem::LoadResource: MaxLevel %d refused, using %d", maxLevel,
                      kDefaultMaxLevel);
        kernel->Echo(line);
        maxLevel = kDefaultMaxLevel;
    }

    maxLevel_ = maxLevel;
    levelTable_.assign(static_cast<size_t>(maxLevel + 1), 0);
    ApplyUpgradeExp(ini, maxLevel_, levelTable_);
    return true;
}

int32_t LevelSystem::GetMaxLevel() { return maxLevel_; }

// U(L) = E[L + 1] for 1 <= L < M, else 0.
uint32_t LevelSystem::GetUpgradeExp(int32_t level) {
    if (level < 1 || level >= maxLevel_) return 0;
    const size_t next = static_cast<size_t>(level) + 1;
    return next < levelTable_.size() ? levelTable_[next] : 0;
}
