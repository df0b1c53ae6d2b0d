// The words the level system speaks with the game: the commands it sends to
// a player, the system-information messages and the kinds they are sent
// with, the prize kind it asks for, and the class schema with the properties
// the system relies on. The level system uses them; the reference host's
// transcript and the designer tools read and judge what it does by them, so
// a renumbered message cannot leave either behind.
#pragma once

#include <cstdint>

#include "host/VarValue.h"

namespace level_vocabulary {

// In-game commands to a player: a variant list with the number first.
namespace command {

constexpr int32_t kLevelChanged = 50;  // [50, old level, new level, delta, reason]
constexpr int32_t kExpGranted = 175;   // [175, reason, amount]

}  // namespace command

// System-information messages to a player (sent through "SysInfoSystem"),
// named by numeric texts, with their parameters in a variant list.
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
enum class MessageKind : int32_t {
    kNotice = 1,   // every message but "17018"
    kWarning = 2,  // "17018": the player earns no experience
};

// The prize kind whose multiplier "MultiPrizeSystem" gives for experience.
constexpr int32_t kPrizeKindExp = 5001;

// The class schema the classes "player" and "BaseScene" are declared from,
// relative to the host's resource path.
constexpr const char* kSchemaFile = "Struct/LevelSystem.xml";

// A property the level system reads or writes, with its type (VTYPE_*) and
// the classes whose objects must have it, whichever schema declares it.
struct RequiredProperty {
    const char* name;
    VarType type;
    bool onPlayer;
    bool onScene;
};
constexpr RequiredProperty kRequiredProperties[] = {
    {"Level", VTYPE_INT, true, false},
    {"PlayerExp", VTYPE_INT, true, false},
    {"PlayerUpgradeExp", VTYPE_INT, true, false},
    {"ExpDiscountValue", VTYPE_INT, true, false},
    {"AddExpMulNpc", VTYPE_FLOAT, true, true},
    {"AddExpMulTask", VTYPE_FLOAT, true, false},
    {"AddExpMulActivity", VTYPE_FLOAT, true, false},
    {"GuildName", VTYPE_WIDESTR, true, false},
    {"CanAddExp", VTYPE_INT, false, true},
};

}  // namespace level_vocabulary
