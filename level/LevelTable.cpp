#include "level/LevelSystem.h"

// The level table: loading and the two level queries. Filled in by the level
// table unit.

bool LevelSystem::LoadResource(IKernel*) { return true; }
int32_t LevelSystem::GetMaxLevel() { return maxLevel_; }
uint32_t LevelSystem::GetUpgradeExp(int32_t) { return 0; }
