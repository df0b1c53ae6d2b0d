#include <algorithm>
#include <cstdint>
#include <limits>

#include "Utility/VarList.h"
#include "level/EntryGuard.h"
#include "level/LevelGlobals.h"
#include "level/LevelMessages.h"
#include "level/LevelSystem.h"
#include "module/LevelScripts.h"

// Level-up: the experience-change handler spends "PlayerExp" against the
// level table and raises "Level".

namespace {

using exp_reason::kOutsideAddExp;
using level_scripts::kLevelUpFunction;
constexpr const char* kLevelUpScript = level_scripts::kLevelUpFile;

// a + b held within the signed 32-bit range instead of wrapping.
int32_t SaturatingAdd(int64_t a, int64_t b) {
    const int64_t sum = a + b;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Marks a player as being in CheckLevelUp for the lifetime of the guard.
class LevelCheckGuard {
public:
    LevelCheckGuard(std::vector<LevelSystem::LevelCheck>& checks, const ObjectId& player)
        : checks_(checks), player_(player) {
        checks_.push_back({player, kOutsideAddExp});
    }
    ~LevelCheckGuard() {
        // Checks end in the order they began: the player's is the last one.
        if (!checks_.empty() && checks_.back().player == player_) {
            checks_.pop_back();
            return;
        }
        auto it = std::find_if(checks_.rbegin(), checks_.rend(),
                               [this](const LevelSystem::LevelCheck& c) { return c.player == player_; });
        if (it != checks_.rend()) checks_.erase(std::next(it).base());
    }
    LevelCheckGuard(const LevelCheckGuard&) = delete;
    LevelCheckGuard& operator=(const LevelCheckGuard&) = delete;

private:
    std::vector<LevelSystem::LevelCheck>& checks_;
    ObjectId player_;
};

// The reason that AddExp left on the player, if it left one.
bool ReadReason(IKernel* kernel, const ObjectId& player, ExpReason& reason) {
    if (!kernel->FindData(player, "AddLevelReason")) return false;
    reason = static_cast<ExpReason>(kernel->QueryDataInt(player, "AddLevelReason"));
    return true;
}

}  // namespace

int32_t LevelSystem::GetLevel(IKernel* kernel, const ObjectId& player) {
    return level::Guarded(kernel, "LevelSystem::GetLevel", 0,
                          [&] { return kernel != nullptr ? kernel->QueryInt(player, "Level") : 0; });
}

LevelSystem::LevelCheck* LevelSystem::FindLevelCheck(const ObjectId& player) {
    for (LevelCheck& check : checkingLevelUp_)
        if (check.player == player) return &check;
    return nullptr;
}

int LevelSystem::C_OnExpChanged(IKernel* kernel, const ObjectId& player, const char* /*property*/,
                                const VarValue& old) {
    return level::Guarded(kernel, "LevelSystem::C_OnExpChanged", 1,
                          [&] { return OnExpChanged(kernel, player, old); });
}

int LevelSystem::OnExpChanged(IKernel* kernel, const ObjectId& player, const VarValue& old) {
    if (kernel == nullptr) return 1;
    const int32_t now = kernel->QueryInt(player, "PlayerExp");
    const int32_t delta = SaturatingAdd(now, -static_cast<int64_t>(old.value.intValue));
    ExpReason reason = kOutsideAddExp;
    const bool granted = ReadReason(kernel, player, reason);
    kernel->RemoveData(player, "AddLevelReason");

    LevelSystem* module = level::g_levelSystem;
    if (module == nullptr) return 1;
    // A change made while the player's level check runs (its own writes, or
    // a grant by the level-up script) is the running check's to spend: a
    // second check would count the offset twice and lose its level-up to the
    // outer write. The grant's reason is left with the running check.
    if (LevelCheck* running = module->FindLevelCheck(player)) {
        if (granted) running->grantReason = reason;
        return 1;
    }
    if (delta < 1) return 1;
    module->CheckLevelUp(kernel, player, delta, reason);
    return 1;
}

int32_t LevelSystem::ClimbFrom(IKernel* kernel, const ObjectId& player, int32_t level,
                               int64_t& exp) {
    int32_t need = static_cast<int32_t>(Interface().GetUpgradeExp(level));
    if (exp < need) return level;
    while (need >= 1) {
        ++level;
        exp -= need;
        kernel->SetInt(player, "ExpDiscountValue", 0);
        need = static_cast<int32_t>(Interface().GetUpgradeExp(level));
        if (exp < need) break;
    }
    return level;
}

bool LevelSystem::CheckLevelUp(IKernel* kernel, const ObjectId& player, int32_t delta,
                               ExpReason reason) {
    LevelCheckGuard guard(checkingLevelUp_, player);
    int32_t level = kernel->QueryInt(player, "Level");
    if (level >= maxLevel_) {
        if (ledger_ != nullptr)
            Report(player, level::ExpFlow::kTopDiscarded, kernel->QueryInt(player, "PlayerExp"));
        kernel->SetInt(player, "PlayerExp", 0);  // experience above the top level is discarded
        if (tableReloaded_ && kernel->QueryInt(player, "PlayerUpgradeExp") != 0)
            kernel->SetInt(player, "PlayerUpgradeExp", 0);
        return true;
    }
    // Two statements: the kernel is asked in this order, whatever the compiler.
    const int32_t playerExp = kernel->QueryInt(player, "PlayerExp");
    const int32_t discount = kernel->QueryInt(player, "ExpDiscountValue");
    Report(player, level::ExpFlow::kOffsetApplied, discount);
    // 64 bits until the write: only what is finally written is held to 32.
    int64_t exp = static_cast<int64_t>(playerExp) + discount;
    for (;;) {
        const int32_t newLevel = ClimbFrom(kernel, player, level, exp);
        if (newLevel == level) break;
        const int64_t gained = RiseTo(kernel, player, newLevel, delta, reason);
        const int32_t reached = kernel->QueryInt(player, "Level");
        level = reached;
        if (gained < 1) break;
        exp += gained;
        delta = static_cast<int32_t>(std::min<int64_t>(gained, std::numeric_limits<int32_t>::max()));
        reason = FindLevelCheck(player)->grantReason;
        // A script that moves "Level" itself ends the climb where it put it.
        if (reached != newLevel) break;
    }
    WriteLeftover(kernel, player, exp);
    kernel->SetInt(player, "PlayerUpgradeExp", static_cast<int32_t>(Interface().GetUpgradeExp(level)));
    return true;
}

// Experience granted while the level rises (by the level-up script, say)
// joins the leftover: each AddExp with its whole amount, counted here and not
// from the kernel's "PlayerExp", which AddExp raised (and held at 2147483647)
// from the value before the climb; any other increase of "PlayerExp" as it
// came. Experience taken away meanwhile is not taken from the leftover.
int64_t LevelSystem::RiseTo(IKernel* kernel, const ObjectId& player, int32_t newLevel,
                            int32_t delta, ExpReason reason) {
    *FindLevelCheck(player) = LevelCheck{player, kOutsideAddExp};
    const int32_t before = kernel->QueryInt(player, "PlayerExp");
    SetPlayerLevel(kernel, player, newLevel, delta, reason);
    const int64_t moved = static_cast<int64_t>(kernel->QueryInt(player, "PlayerExp")) - before;
    LevelCheck& check = *FindLevelCheck(player);
    // Without nested delivery the grant's reason is still on the player.
    if (ReadReason(kernel, player, check.grantReason)) kernel->RemoveData(player, "AddLevelReason");
    return check.granted + std::max<int64_t>(0, moved - check.grantWrites);
}

void LevelSystem::WriteLeftover(IKernel* kernel, const ObjectId& player, int64_t exp) {
    const int32_t written =
        static_cast<int32_t>(std::clamp<int64_t>(exp, 0, std::numeric_limits<int32_t>::max()));
    Report(player, level::ExpFlow::kClampCut, exp - written);
    kernel->SetInt(player, "PlayerExp", written);
}

void LevelSystem::NoteGrant(const ObjectId& player, int32_t amount, int32_t old, int32_t written) {
    Report(player, level::ExpFlow::kGranted, amount);
    if (LevelCheck* running = FindLevelCheck(player)) {
        running->granted += amount;
        running->grantWrites += static_cast<int64_t>(written) - old;
        return;  // the running check holds the whole amount and writes the result
    }
    Report(player, level::ExpFlow::kClampCut, static_cast<int64_t>(old) + amount - written);
}

bool LevelSystem::SetPlayerLevel(IKernel* kernel, const ObjectId& player, int32_t newLevel,
                                 int32_t delta, ExpReason reason) {
    const int32_t old = kernel->QueryInt(player, "Level");
    if (old == newLevel) return false;
    kernel->SetInt(player, "Level", newLevel);

    CVarList message;
    message.AddInt(newLevel);
    level::SendSysInfo(kernel, player, level::MessageKind::kNotice, level::message::kLevelReached,
                       message);

    CVarList scriptArgs;
    scriptArgs.AddObject(player);
    scriptArgs.AddInt(old);
    scriptArgs.AddInt(newLevel);
    kernel->RunScript(kLevelUpScript, kLevelUpFunction, scriptArgs, 0, nullptr);

    CVarList command;
    command.AddInt(level::command::kLevelChanged);
    command.AddInt(old);
    command.AddInt(newLevel);
    command.AddInt(delta);
    command.AddInt(static_cast<int32_t>(reason));
    kernel->Command(player, player, command);
    return true;
}
