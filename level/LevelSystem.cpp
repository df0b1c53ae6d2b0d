#include "level/LevelSystem.h"

// Life cycle, experience gain, multipliers, level-up. Filled in by the level
// system unit.

bool LevelSystem::Init(IKernel* /*kernel*/) { return true; }
bool LevelSystem::AfterInit(IKernel* /*kernel*/) { return true; }
bool LevelSystem::Shut() { return true; }

bool LevelSystem::AddExp(IKernel*, const ObjectId&, int32_t amount, ExpReason) { return amount >= 1; }
int32_t LevelSystem::GetLevel(IKernel*, const ObjectId&) { return 0; }
float LevelSystem::GetExpMul(IKernel*, const ObjectId&, ExpReason) { return 1.0f; }
