// ILevelSystem: the public interface of the level system, through which the
// host, scripts and other modules grant experience and ask about levels.
//
// Call only after the module's Init and AfterInit succeeded, with the same
// kernel handle. Slot order is part of the host contract: the four IModule
// slots, then AddExp, GetLevel, GetMaxLevel, GetExpMul, GetUpgradeExp.
#pragma once

#include <cstdint>

#include "host/ObjectId.h"
#include "module/IModule.h"

// Why experience is granted. Any value may be passed; the level system gives
// a meaning to those named in exp_reason.
using ExpReason = uint32_t;

namespace exp_reason {

// Experience from NPCs: the NPC multiplier; the guild area bonus is added
// and announced with "2005".
constexpr ExpReason kNpc = 0;
// Experience from a task: multiplier from "AddExpMulTask"; the anti-addiction
// state is not consulted.
constexpr ExpReason kTask = 1;
// Experience from an activity: multiplier from "AddExpMulActivity".
constexpr ExpReason kActivity = 2;
// Experience from AFK farming: the farming script's factor times the NPC
// multiplier.
constexpr ExpReason kFarmAfk = 6;
// Announced with "2007" instead of "2003".
constexpr ExpReason kAnnounced2007 = 7;
// The anti-addiction state is not consulted; multiplier 1.0.
constexpr ExpReason kUnrestricted = 9;
// Never passed to AddExp: what the level-up (command 50) names when
// "PlayerExp" changed without AddExp.
constexpr ExpReason kOutsideAddExp = 100;

}  // namespace exp_reason

class ILevelSystem : public IModule {
public:
    // Raises the player's "PlayerExp" by amount (plus the guild area bonus for
    // reason 0); false, changing nothing, when amount < 1.
    virtual bool AddExp(IKernel* kernel, const ObjectId& player, int32_t amount, ExpReason reason) = 0;
    // The player's "Level" property.
    virtual int32_t GetLevel(IKernel* kernel, const ObjectId& player) = 0;
    // The highest level of the level table.
    virtual int32_t GetMaxLevel() = 0;
    // The experience multiplier for this player and reason. May message the
    // player when anti-addiction rules cut the experience.
    virtual float GetExpMul(IKernel* kernel, const ObjectId& player, ExpReason reason) = 0;
    // Experience a player of this level needs for the next; 0 at the top level
    // and outside 1..max level - 1.
    virtual uint32_t GetUpgradeExp(int32_t level) = 0;
};
