#include <algorithm>
#include <cstdint>
#include <limits>

#include "Utility/VarList.h"
#include "level/AreaBonus.h"
#include "level/EntryGuard.h"
#include "level/LevelGlobals.h"
#include "level/LevelMessages.h"
#include "level/LevelSystem.h"

// Experience gain: AddExp raises "PlayerExp"; the level-up follows from the
// change of that property (LevelUp.cpp).

namespace {

using level::MessageKind;
using level::SendSysInfo;
namespace message = level::message;

constexpr int32_t kExpMax = std::numeric_limits<int32_t>::max();

// amount + bonus, held within 0..2147483647: a huge bonus must not wrap the
// grant into a loss, and a negative one (a negative area rate) must not turn
// the grant into one.
int32_t AddBonus(int32_t amount, int32_t bonus) {
    const int64_t sum = static_cast<int64_t>(amount) + bonus;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, 0, kExpMax));
}

// Leaves the reason where the experience-change handler looks for it.
void StoreReason(IKernel* kernel, const ObjectId& player, ExpReason reason) {
    if (!kernel->FindData(player, "AddLevelReason")) kernel->AddData(player, "AddLevelReason", VTYPE_INT);
    kernel->SetDataInt(player, "AddLevelReason", static_cast<int32_t>(reason));
}

// Raises "PlayerExp" from old by amount, kept within 0..2147483647; the
// value written.
int32_t RaiseExp(IKernel* kernel, const ObjectId& player, int32_t old, int32_t amount) {
    const int64_t sum = static_cast<int64_t>(old) + amount;
    if (sum > kExpMax) {
        kernel->SetInt(player, "PlayerExp", kExpMax);
        return kExpMax;
    }
    if (sum < 0) {
        kernel->SetInt(player, "PlayerExp", 0);
        return 0;
    }
    kernel->IncInt(player, "PlayerExp", amount);
    return static_cast<int32_t>(sum);
}

void AnnounceGrant(IKernel* kernel, const ObjectId& player, int32_t amount, float mul,
                   ExpReason reason, IVarList& args) {
    args.AddInt(amount);
    if (mul > 1.0f) {
        args.AddFloat(mul);
        SendSysInfo(kernel, player, MessageKind::kNotice, message::kExpGainedWithMul, args);
    } else if (reason == exp_reason::kAnnounced2007) {
        SendSysInfo(kernel, player, MessageKind::kNotice, message::kExpGainedReason7, args);
    } else {
        SendSysInfo(kernel, player, MessageKind::kNotice, message::kExpGained, args);
    }
}

}  // namespace

bool LevelSystem::AddExp(IKernel* kernel, const ObjectId& player, int32_t amount, ExpReason reason) {
    return level::Guarded(kernel, "LevelSystem::AddExp", false,
                          [&] { return GrantExp(kernel, player, amount, reason); });
}

bool LevelSystem::GrantExp(IKernel* kernel, const ObjectId& player, int32_t amount, ExpReason reason) {
    if (amount < 1 || kernel == nullptr) return false;
    const float mul = Interface().GetExpMul(kernel, player, reason);
    int32_t bonus = level::ComputeAreaBonus(kernel, player, amount, mul);
    const bool withBonus = bonus != 0 && reason == exp_reason::kNpc;
    if (withBonus) {
        const int32_t granted = AddBonus(amount, bonus);
        if (bonus < 0) bonus = granted - amount;  // the part of a negative bonus applied
        amount = granted;
    }

    CVarList command;
    command.AddInt(level::command::kExpGranted);
    command.AddInt(static_cast<int32_t>(reason));
    command.AddInt(amount);
    kernel->Command(player, player, command);

    const int32_t old = kernel->QueryInt(player, "PlayerExp");
    StoreReason(kernel, player, reason);  // before "PlayerExp" changes
    NoteGrant(player, amount, old, RaiseExp(kernel, player, old, amount));

    if (level::g_sysInfo == nullptr) return true;  // no one to tell: no message built
    // The command's list, emptied, carries the messages: one list per grant.
    CVarList& args = command;
    args.Clear();
    AnnounceGrant(kernel, player, amount, mul, reason, args);
    if (withBonus) {
        args.Clear();
        args.AddInt(bonus);
        SendSysInfo(kernel, player, MessageKind::kNotice, message::kAreaBonus, args);
    }
    return true;
}
