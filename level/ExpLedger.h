// ExpLedger: where a player's experience total changes other than by a
// climb. The total is the costs of the levels below "Level" plus
// "PlayerExp"; a climb only moves experience from one part to the other.
// What enters or leaves it is reported at the place it happens, so a test
// can hold the module to the sum without re-deriving its rules. No ledger is
// attached in a game; then nothing is reported.
#pragma once

#include <cstdint>

#include "host/ObjectId.h"

namespace level {

enum class ExpFlow {
    kGranted,        // an AddExp amount (the area bonus included), host's or script's
    kOffsetApplied,  // "ExpDiscountValue" added by a level check
    kTopDiscarded,   // "PlayerExp" dropped at or above the top level
    kClampCut,       // what a write held within 0..2147483647 left out (negative: added)
};

class IExpLedger {
public:
    virtual void Record(const ObjectId& player, ExpFlow flow, int64_t amount) = 0;

protected:
    ~IExpLedger() = default;
};

}  // namespace level
