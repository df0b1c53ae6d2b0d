/*
 * Works out the factor an experience grant is multiplied by. GetExpMul runs ExpMul through
 * level::Guarded, so an exception gives 0.0. ExpMul checks the anti-addiction state first, for
 * every reason except task and unrestricted. A cut found there replaces the reason's own factor.
 * Otherwise the reason picks its factor. GetNpcExpMul combines the player, scene, world and prize
 * bonuses, and the AFK reason multiplies the script's answer by it.
 */
#include "Utility/VarList.h"
#include "host/ISiblingModules.h"
#include "level/EntryGuard.h"
#include "level/LevelGlobals.h"
#include "level/LevelMessages.h"
#include "level/LevelSystem.h"
#include "module/LevelScripts.h"

// Experience multipliers: anti-addiction cuts, per-reason factors, the NPC
// multiplier. All arithmetic is in 32-bit floats.

namespace {

using level::MessageKind;
using level::SendSysInfo;
namespace message = level::message;

constexpr int kStateHalved = 2;
constexpr int kStateNoExp = 3;
using level_vocabulary::kPrizeKindExp;

constexpr const char* kAfkScript = level_scripts::kAfkFile;
using level_scripts::kAfkFunction;

// Reason 6: the factor of the game's AFK farming script times the NPC
// multiplier. 1.0 when the script or its function is missing; 0.0 when the
// script answers something other than a float.
float AfkFarmingMul(LevelSystem& module, IKernel* kernel, const ObjectId& player) {
    if (!kernel->FindScript(kAfkScript) && !kernel->LoadScript(kAfkScript)) return 1.0f;
    if (!kernel->FindScriptFunc(kAfkScript, kAfkFunction)) return 1.0f;
    CVarList args;
    CVarList results;
    kernel->RunScript(kAfkScript, kAfkFunction, args, 1, &results);
    return results.FloatVal(0) * module.GetNpcExpMul(kernel, player);
}

}  // namespace

float LevelSystem::GetExpMul(IKernel* kernel, const ObjectId& player, ExpReason reason) {
    return level::Guarded(kernel, "LevelSystem::GetExpMul", 0.0f,
                          [&] { return ExpMul(kernel, player, reason); });
}

float LevelSystem::ExpMul(IKernel* kernel, const ObjectId& player, ExpReason reason) {
    if (kernel == nullptr) return 1.0f;
    // Until Init has found the UnenthrallSystem sibling, no cut is applied.
    if (reason != exp_reason::kTask && reason != exp_reason::kUnrestricted && unenthrall_ != nullptr) {
        const int state = unenthrall_->GetUnenthrallState(kernel, player, reason);
        // A cut returns at once, so the reason's own factor is never read.
        if (state == kStateNoExp) {
            SendSysInfo(kernel, player, MessageKind::kWarning, message::kNoExp);
            return 0.0f;
        }
        if (state == kStateHalved) {
            SendSysInfo(kernel, player, MessageKind::kNotice, message::kExpHalved);
            return 0.5f;
        }
    }
    switch (reason) {
        case exp_reason::kNpc: return GetNpcExpMul(kernel, player);
        // The property values are bonuses over 1.0: an "AddExpMulTask" of 0.5 gives 1.5.
        case exp_reason::kTask: return kernel->QueryFloat(player, "AddExpMulTask") + 1.0f;
        case exp_reason::kActivity: return kernel->QueryFloat(player, "AddExpMulActivity") + 1.0f;
        case exp_reason::kFarmAfk: return AfkFarmingMul(*this, kernel, player);
        default: return 1.0f;
    }
}

float LevelSystem::GetNpcExpMul(IKernel* kernel, const ObjectId& player) {
    const ObjectId scene = kernel->GetScene();
    // Any positive "CanAddExp" on the scene stops NPC experience there.
    if (kernel->QueryInt(scene, "CanAddExp") > 0) return 0.0f;
    const float playerBonus = kernel->QueryFloat(player, "AddExpMulNpc");
    const float sceneBonus = kernel->QueryFloat(scene, "AddExpMulNpc");
    const float world =
        gameWorld_ != nullptr ? worldNumber_.Read(gameWorld_->GetWorldConfig(kernel, "ExpMulNpc"))
                              : 0.0f;
    // A scene factor of 0.01 or less counts as absent.
    const float bonus = static_cast<double>(sceneBonus) - 0.0 > 0.01 ? sceneBonus : world;
    const float prize =
        level::g_multiPrize != nullptr ? level::g_multiPrize->GetPrizeMul(kernel, kPrizeKindExp) : 0.0f;
    // The prize and the bonuses are each added to 1.0 before they multiply: prize 0.5, scene 0.2
    // and player 0.1 give 1.5 x 1.3 = 1.95.
    return (prize + 1.0f) * (bonus + (playerBonus + 1.0f));
}
