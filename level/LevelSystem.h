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

#include "host/ObjectId.h"
#include "host/VarValue.h"
#include "level/ExpLedger.h"
#include "level/WorldNumber.h"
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
    // Called by Init.
    bool LoadResource(IKernel* kernel);
    // Reads the level definition file again into a new table and puts it in
    // place of the old one only when the file was read, its "MaxLevel" lies
    // within the limits and the reload's rules (ReloadRules.h: a plain
    // MaxLevel, a file the module reads as meant, no new stop below the
    // level players reach today) let it in; `force` overrides those rules
    // and says so in an Echo line. Otherwise keeps the old table, says why
    // in one Echo line and answers false. Players keep their "Level"; each
    // one's "PlayerUpgradeExp" follows the new table at the next handled
    // change of "PlayerExp", which also raises the level if the experience
    // now covers the cost.
    bool ReloadLevelTable(IKernel* kernel, bool force = false);

    // Read-only view of the table, E[0..M].
    const std::vector<uint32_t>& LevelTable() const { return levelTable_; }

    // The NPC multiplier: player and scene bonuses, the world setting
    // "ExpMulNpc" and the prize multiplier; 0.0 where the scene forbids
    // experience.
    float GetNpcExpMul(IKernel* kernel, const ObjectId& player);

    // Spends the player's experience against the level table: raises "Level"
    // as far as it reaches, then writes "PlayerExp" (held within
    // 0..2147483647) and "PlayerUpgradeExp". Experience granted during a rise
    // (by the level-up script) joins the leftover whole and is spent by the
    // same check as a further rise of its own. Always true.
    bool CheckLevelUp(IKernel* kernel, const ObjectId& player, int32_t delta, ExpReason reason);
    // Sets "Level" to newLevel and announces it ("2001", "on_levelup",
    // command 50). False when the player already has that level.
    bool SetPlayerLevel(IKernel* kernel, const ObjectId& player, int32_t newLevel, int32_t delta,
                        ExpReason reason);
    // A running CheckLevelUp: the player, and what AddExp granted that player
    // while its level rises: the reason of the last grant (kept for the next
    // rise), the amounts, and how far those grants moved the kernel's
    // "PlayerExp", which still holds the value from before the climb.
    struct LevelCheck {
        ObjectId player;
        ExpReason grantReason;
        int64_t granted = 0;
        int64_t grantWrites = 0;
    };

    // The experience-change handler registered with the critical manager as
    // "LevelSystem::C_OnExpChanged". Returns 1.
    static int C_OnExpChanged(IKernel* kernel, const ObjectId& player, const char* property,
                              const VarValue& old);

    // Reports where experience enters and leaves players' totals (tests);
    // null, the default, reports nothing.
    void SetExpLedger(level::IExpLedger* ledger) { ledger_ = ledger; }

    // Sibling modules held in fields; null until Init found them.
    IGameWorldSystem* GameWorld() const { return gameWorld_; }
    IUnenthrallSystem* Unenthrall() const { return unenthrall_; }
    IGuildSystem* Guild() const { return guild_; }

private:
    // The module's own operations are called through its interface, the way
    // a host or another module calls them, wherever the level rules name an
    // ILevelSystem operation (AddExp asks GetExpMul, the level check asks
    // GetUpgradeExp): a module object that overrides one answers for all.
    ILevelSystem& Interface() { return *this; }

    // The bodies of Init, AfterInit, AddExp, GetExpMul, ReloadLevelTable and
    // C_OnExpChanged, which run them through level::Guarded: no exception
    // leaves the module.
    bool BindAndLoad(IKernel* kernel);
    bool Register(IKernel* kernel);
    bool GrantExp(IKernel* kernel, const ObjectId& player, int32_t amount, ExpReason reason);
    float ExpMul(IKernel* kernel, const ObjectId& player, ExpReason reason);
    bool Reload(IKernel* kernel, bool force);
    static int OnExpChanged(IKernel* kernel, const ObjectId& player, const VarValue& old);

    // Field order follows the documented layout of the module.
    int32_t maxLevel_ = 0;
    std::vector<uint32_t> levelTable_;
    IGameWorldSystem* gameWorld_ = nullptr;
    IUnenthrallSystem* unenthrall_ = nullptr;
    IGuildSystem* guild_ = nullptr;

    // Raises the level from `level` as far as exp reaches, spending it and
    // writing "ExpDiscountValue" 0 per level gained. The level reached.
    int32_t ClimbFrom(IKernel* kernel, const ObjectId& player, int32_t level, int64_t& exp);
    // SetPlayerLevel, then the experience granted to the player meanwhile.
    int64_t RiseTo(IKernel* kernel, const ObjectId& player, int32_t newLevel, int32_t delta,
                   ExpReason reason);
    // Writes the check's leftover into "PlayerExp", held within 0..2147483647.
    void WriteLeftover(IKernel* kernel, const ObjectId& player, int64_t exp);
    // AddExp raised "PlayerExp" from old to written by amount.
    void NoteGrant(const ObjectId& player, int32_t amount, int32_t old, int32_t written);
    void Report(const ObjectId& player, level::ExpFlow flow, int64_t amount) {
        if (ledger_ != nullptr && amount != 0) ledger_->Record(player, flow, amount);
    }
    // The running CheckLevelUp of this player, or null: while it runs, the
    // player's changes of "PlayerExp" must not start another level check.
    LevelCheck* FindLevelCheck(const ObjectId& player);

    // Set by the first table reload. From then on a change handled at or
    // above the top level also writes "PlayerUpgradeExp" (0 there), which
    // the old table may have left at another value.
    bool tableReloaded_ = false;
    // The world setting "ExpMulNpc", read on every NPC grant.
    level::CWorldNumber worldNumber_;
    // Players whose CheckLevelUp is running (a level-up script may grant
    // experience to another player, so this can hold more than one).
    std::vector<LevelCheck> checkingLevelUp_;
    level::IExpLedger* ledger_ = nullptr;
};
