// What the level system tells the game: the system-information messages to a
// player (sent through "SysInfoSystem", named by numeric texts, with their
// parameters in a variant list and a kind that the game shows them by) and
// the in-game commands to an object (their number first in the list).
#pragma once

#include "Utility/VarList.h"
#include "host/IKernel.h"

namespace level {

namespace message {

constexpr const char* kLevelReached = "2001";      // [new level]
constexpr const char* kExpGained = "2003";         // [amount]
constexpr const char* kExpGainedWithMul = "2004";  // [amount, multiplier]
constexpr const char* kAreaBonus = "2005";         // [bonus]
constexpr const char* kExpGainedReason7 = "2007";  // [amount], reason 7
constexpr const char* kExpHalved = "17016";        // [], anti-addiction
constexpr const char* kNoExp = "17018";            // [], anti-addiction

}  // namespace message

// The kind a message is sent with; how each kind shows is the game's affair.
enum class MessageKind : int {
    kNotice = 1,   // every message but "17018"
    kWarning = 2,  // "17018": the player earns no experience
};

namespace command {

constexpr int kLevelChanged = 50;  // [50, old level, new level, delta, reason]
constexpr int kExpGranted = 175;   // [175, reason, amount]

}  // namespace command

// Sends message `id` to the player through "SysInfoSystem"; nothing while the
// module holds no such sibling (before Init).
void SendSysInfo(IKernel* kernel, const ObjectId& player, MessageKind kind, const char* id,
                 const IVarList& args = CVarList());

}  // namespace level
