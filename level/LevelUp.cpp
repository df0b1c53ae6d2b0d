#include <algorithm>
#include <cstdint>
#include <limits>

#include "Utility/VarList.h"
#include "host/ISiblingModules.h"
#include "level/LevelGlobals.h"
#include "level/LevelSystem.h"

// Level-up: the experience-change handler spends "PlayerExp" against the
// level table and raises "Level".

namespace {

constexpr int kLevelChangedCommand = 50;
constexpr ExpReason kReasonOutsideAddExp = 100;
constexpr const char* kLevelUpScript = "Player\\Player.lua";
constexpr const char* kLevelUpFunction = "on_levelup";

// a + b held within the signed 32-bit range instead of wrapping.
int32_t SaturatingAdd(int64_t a, int64_t b) {
    const int64_t sum = a + b;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Marks a player as being in CheckLevelUp for the lifetime of the guard.
class LevelCheckGuard {
public:
    LevelCheckGuard(std::vector<ObjectId>& checking, const ObjectId& player)
        : checking_(checking), player_(player) {
        checking_.push_back(player);
    }
    ~LevelCheckGuard() {
        auto it = std::find(checking_.rbegin(), checking_.rend(), player_);
        if (it != checking_.rend()) checking_.erase(std::next(it).base());
    }
    LevelCheckGuard(const LevelCheckGuard&) = delete;
    LevelCheckGuard& operator=(const LevelCheckGuard&) = delete;

private:
    std::vector<ObjectId>& checking_;
    ObjectId player_;
};

}  // namespace

int32_t LevelSystem::GetLevel(IKernel* kernel, const ObjectId& player) {
    return kernel != nullptr ? kernel->QueryInt(player, "Level") : 0;
}

bool LevelSystem::IsCheckingLevelUp(const ObjectId& player) const {
    return std::find(checkingLevelUp_.begin(), checkingLevelUp_.end(), player) !=
           checkingLevelUp_.end();
}

int LevelSystem::C_OnExpChanged(IKernel* kernel, const ObjectId& player, const char* /*property*/,
                                const VarValue& old) {
    if (kernel == nullptr) return 1;
    const int32_t now = kernel->QueryInt(player, "PlayerExp");
    const int32_t delta = SaturatingAdd(now, -static_cast<int64_t>(old.value.intValue));
    ExpReason reason = kReasonOutsideAddExp;
    if (kernel->FindData(player, "AddLevelReason"))
        reason = static_cast<ExpReason>(kernel->QueryDataInt(player, "AddLevelReason"));
    kernel->RemoveData(player, "AddLevelReason");
    if (delta < 1) return 1;

    LevelSystem* self = level::g_levelSystem;
    // The level check's own writes of "PlayerExp" come back here when the
    // critical manager delivers nested changes; the running check already
    // accounts for them, so a second one would count the offset twice and
    // lose its level-up to the outer write.
    if (self == nullptr || self->IsCheckingLevelUp(player)) return 1;
    self->CheckLevelUp(kernel, player, delta, reason);
    return 1;
}

bool LevelSystem::CheckLevelUp(IKernel* kernel, const ObjectId& player, int32_t delta,
                               ExpReason reason) {
    LevelCheckGuard guard(checkingLevelUp_, player);
    const int32_t level = kernel->QueryInt(player, "Level");
    if (level >= maxLevel_) {
        kernel->SetInt(player, "PlayerExp", 0);  // experience above the top level is discarded
        return true;
    }
    // Two statements: the kernel is asked in this order, whatever the compiler.
    const int32_t playerExp = kernel->QueryInt(player, "PlayerExp");
    const int32_t discount = kernel->QueryInt(player, "ExpDiscountValue");
    int32_t exp = SaturatingAdd(playerExp, discount);
    ILevelSystem& table = *this;
    int32_t need = static_cast<int32_t>(table.GetUpgradeExp(level));
    int32_t newLevel = level;
    if (exp >= need) {
        while (need >= 1) {
            ++newLevel;
            exp -= need;
            kernel->SetInt(player, "ExpDiscountValue", 0);
            need = static_cast<int32_t>(table.GetUpgradeExp(newLevel));
            if (exp < need) break;
        }
    }
    if (newLevel > level) {
        // Experience granted while the level rises (by the level-up script,
        // say) is already in "PlayerExp"; keep it with the leftover instead
        // of writing over it.
        const int32_t before = kernel->QueryInt(player, "PlayerExp");
        SetPlayerLevel(kernel, player, newLevel, delta, reason);
        exp = SaturatingAdd(exp, static_cast<int64_t>(kernel->QueryInt(player, "PlayerExp")) - before);
    }
    kernel->SetInt(player, "PlayerExp", exp);
    kernel->SetInt(player, "PlayerUpgradeExp", need);
    return true;
}

bool LevelSystem::SetPlayerLevel(IKernel* kernel, const ObjectId& player, int32_t newLevel,
                                 int32_t delta, ExpReason reason) {
    const int32_t old = kernel->QueryInt(player, "Level");
    if (old == newLevel) return false;
    kernel->SetInt(player, "Level", newLevel);

    CVarList message;
    message.AddInt(newLevel);
    if (level::g_sysInfo != nullptr) level::g_sysInfo->SendSysInfo(kernel, player, 1, "2001", message);

    CVarList scriptArgs;
    scriptArgs.AddObject(player);
    scriptArgs.AddInt(old);
    scriptArgs.AddInt(newLevel);
    kernel->RunScript(kLevelUpScript, kLevelUpFunction, scriptArgs, 0, nullptr);

    CVarList command;
    command.AddInt(kLevelChangedCommand);
    command.AddInt(old);
    command.AddInt(newLevel);
    command.AddInt(delta);
    command.AddInt(static_cast<int32_t>(reason));
    kernel->Command(player, player, command);
    return true;
}
