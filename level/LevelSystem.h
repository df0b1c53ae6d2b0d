// LevelSystem: the level-and-experience module, the library's one module.
//
// Keeps a player's "Level", "PlayerExp" and "PlayerUpgradeExp" consistent
// with the level table loaded from "Rule\LevelDefine.ini", grants experience
// with multipliers and the guild area bonus, and raises levels when the
// experience suffices. The factory owns the object; the object owns only its
// level table. Sibling modules are borrowed from the host.
#pragma once

#include <cstdint>
#include <vector>

#include "module/ILevelSystem.h"

class IGameWorldSystem;
class IUnenthrallSystem;
class IGuildSystem;

class LevelSystem final : public ILevelSystem {
public:
    LevelSystem() = default;
    LevelSystem(const LevelSystem&) = delete;
    LevelSystem& operator=(const LevelSystem&) = delete;
    ~LevelSystem() override = default;

    bool Init(IKernel* kernel) override;
    bool AfterInit(IKernel* kernel) override;
    bool Shut() override;

    bool AddExp(IKernel* kernel, const ObjectId& player, int32_t amount, ExpReason reason) override;
    int32_t GetLevel(IKernel* kernel, const ObjectId& player) override;
    int32_t GetMaxLevel() override;
    float GetExpMul(IKernel* kernel, const ObjectId& player, ExpReason reason) override;
    uint32_t GetUpgradeExp(int32_t level) override;

    // Builds the level table from the level definition file; always true.
    bool LoadResource(IKernel* kernel);

    // Read-only view of the table, E[0..M].
    const std::vector<uint32_t>& LevelTable() const { return levelTable_; }

private:
    // Field order follows the documented layout of the module.
    int32_t maxLevel_ = 0;
    std::vector<uint32_t> levelTable_;
    IGameWorldSystem* gameWorld_ = nullptr;
    IUnenthrallSystem* unenthrall_ = nullptr;
    IGuildSystem* guild_ = nullptr;
};
