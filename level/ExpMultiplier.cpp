#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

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
// converted, without regard to the locale. The world setting is read on
// every NPC grant: the prefix is converted in place, and only a value out of
// the double range goes the long way (where it becomes infinity or zero).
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
    double value = 0.0;
    const char* first = *start == '+' ? start + 1 : start;  // from_chars takes no '+'
    const std::from_chars_result read = std::from_chars(first, p, value);
    if (read.ec != std::errc() || read.ptr != p) return StringToFloat(std::string(start, p));
    if (std::fabs(value) > std::numeric_limits<float>::max())
        return value > 0 ? std::numeric_limits<float>::infinity()
                         : -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

// ParseWorldNumber with the last short text and its value remembered: the
// world setting seldom changes between grants. The text is compared by
// content, as the sibling may rewrite it in place. The module runs on the
// server's logic thread only (as its globals do).
struct LastWorldNumber {
    static constexpr size_t kMaxText = 24;
    char text[kMaxText];
    float value;
    bool valid;
};
LastWorldNumber g_lastWorldNumber = {};

float WorldNumber(const char* text) {
    if (text == nullptr) return 0.0f;
    LastWorldNumber& last = g_lastWorldNumber;
    size_t length = 0;
    while (length < LastWorldNumber::kMaxText && text[length] != 0) ++length;
    if (length == LastWorldNumber::kMaxText) return ParseWorldNumber(text);
    if (last.valid && std::memcmp(last.text, text, length + 1) == 0) return last.value;
    last.value = ParseWorldNumber(text);
    std::memcpy(last.text, text, length + 1);
    last.valid = true;
    return last.value;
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
        gameWorld_ != nullptr ? WorldNumber(gameWorld_->GetWorldConfig(kernel, "ExpMulNpc"))
                              : 0.0f;
    // A scene factor of 0.01 or less counts as absent.
    const float bonus = static_cast<double>(sceneBonus) - 0.0 > 0.01 ? sceneBonus : world;
    const float prize =
        level::g_multiPrize != nullptr ? level::g_multiPrize->GetPrizeMul(kernel, kPrizeKindExp) : 0.0f;
    return (prize + 1.0f) * (bonus + (playerBonus + 1.0f));
}
