#include "level/LevelSystem.h"

// Life cycle and operations are filled in by the level-system units.

bool LevelSystem::Init(IKernel* /*kernel*/) { return true; }
bool LevelSystem::AfterInit(IKernel* /*kernel*/) { return true; }
bool LevelSystem::Shut() { return true; }

bool LevelSystem::AddExp(IKernel*, const ObjectId&, int32_t amount, ExpReason) { return amount >= 1; }
int32_t LevelSystem::GetLevel(IKernel*, const ObjectId&) { return 0; }
int32_t LevelSystem::GetMaxLevel() { return maxLevel_; }
float LevelSystem::GetExpMul(IKernel*, const ObjectId&, ExpReason) { return 1.0f; }
uint32_t LevelSystem::GetUpgradeExp(int32_t) { return 0; }
bool LevelSystem::LoadResource(IKernel*) { return true; }
