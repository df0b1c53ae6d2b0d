#include <cctype>
#include <string>

#include "Utility/TextConvert.h"
#include "Utility/VarList.h"
#include "host/ISiblingModules.h"
#include "level/LevelGlobals.h"
#include "level/LevelSystem.h"

// Experience multipliers: anti-addiction cuts, per-reason factors, the NPC
// multiplier. All arithmetic is in 32-bit floats.

namespace {

constexpr ExpReason kReasonNpc = 0;
constexpr ExpReason kReasonTask = 1;
constexpr ExpReason kReasonActivity = 2;
constexpr ExpReason kReasonFarmAfk = 6;
constexpr ExpReason kReasonUnrestricted = 9;

constexpr int kStateHalved = 2;
constexpr int kStateNoExp = 3;
constexpr int kPrizeKindExp = 5001;

constexpr const char* kAfkScript = "FarmAFK\\FarmAFKC_CalcConsume.lua";
constexpr const char* kAfkFunction = "GetFarmAFKExpMul";

void SendSysInfo(IKernel* kernel, const ObjectId& player, int kind, const char* id) {
    if (level::g_sysInfo == nullptr) return;
    CVarList none;
    level::g_sysInfo->SendSysInfo(kernel, player, kind, id, none);
}

// A decimal number at the start of text: blanks, sign, digits, decimal
// point, exponent. 0.0 when text (or null) holds none. Words such as "inf"
// and hexadecimal forms are not numbers here, so only the decimal prefix is
// handed to the (locale-independent) conversion.
float ParseWorldNumber(const char* text) {
    if (text == nullptr) return 0.0f;
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    const char* start = p;
    if (*p == '+' || *p == '-') ++p;
    int digits = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) ++digits;
    if (*p == '.') ++p;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) ++digits;
    if (digits == 0) return 0.0f;
    if (*p == 'e' || *p == 'E') {
        const char* exponent = p + 1;
        if (*exponent == '+' || *exponent == '-') ++exponent;
        if (std::isdigit(static_cast<unsigned char>(*exponent))) {
            p = exponent;
            while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
        }
    }
    return StringToFloat(std::string(start, p));
}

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
    if (kernel == nullptr) return 1.0f;
    if (reason != kReasonTask && reason != kReasonUnrestricted && unenthrall_ != nullptr) {
        const int state = unenthrall_->GetUnenthrallState(kernel, player, reason);
        if (state == kStateNoExp) {
            SendSysInfo(kernel, player, 2, "17018");
            return 0.0f;
        }
        if (state == kStateHalved) {
            SendSysInfo(kernel, player, 1, "17016");
            return 0.5f;
        }
    }
    switch (reason) {
        case kReasonNpc: return GetNpcExpMul(kernel, player);
        case kReasonTask: return kernel->QueryFloat(player, "AddExpMulTask") + 1.0f;
        case kReasonActivity: return kernel->QueryFloat(player, "AddExpMulActivity") + 1.0f;
        case kReasonFarmAfk: return AfkFarmingMul(*this, kernel, player);
        default: return 1.0f;
    }
}

float LevelSystem::GetNpcExpMul(IKernel* kernel, const ObjectId& player) {
    const ObjectId scene = kernel->GetScene();
    if (kernel->QueryInt(scene, "CanAddExp") > 0) return 0.0f;
    const float playerBonus = kernel->QueryFloat(player, "AddExpMulNpc");
    const float sceneBonus = kernel->QueryFloat(scene, "AddExpMulNpc");
    const float world =
        gameWorld_ != nullptr ? ParseWorldNumber(gameWorld_->GetWorldConfig(kernel, "ExpMulNpc"))
                              : 0.0f;
    // A scene factor of 0.01 or less counts as absent.
    const float bonus = static_cast<double>(sceneBonus) - 0.0 > 0.01 ? sceneBonus : world;
    const float prize =
        level::g_multiPrize != nullptr ? level::g_multiPrize->GetPrizeMul(kernel, kPrizeKindExp) : 0.0f;
    return (prize + 1.0f) * (bonus + (playerBonus + 1.0f));
}
