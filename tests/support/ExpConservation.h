// ExpConservation: the books a test keeps of experience. A player's total is
// the costs of the levels below its "Level" plus its "PlayerExp"; after a
// handled change it must equal the total before plus what the module
// reported entering it (grants, "ExpDiscountValue" offsets) minus what it
// reported leaving (what the top of the table discards, what the
// 2147483647 and 0 clamps cut). Attach it with LevelSystem::SetExpLedger.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "level/ExpLedger.h"
#include "module/ILevelSystem.h"

namespace testsupport {

class ExpConservation final : public level::IExpLedger {
public:
    void Record(const ObjectId& player, level::ExpFlow flow, int64_t amount) override;

    // What entered (positive) or left (negative) the player's total since the
    // last Clear.
    int64_t Net(const ObjectId& player) const;
    // True when nothing was recorded for any player but `player`.
    bool OnlyFor(const ObjectId& player) const;
    // Forgets every record; keeps its storage, so steady use allocates nothing.
    void Clear() { nets_.clear(); }

    // The costs of the levels below `level` (the experience a climb spends
    // on each, U as a signed 32-bit value) plus `exp`.
    static int64_t Total(ILevelSystem& levels, int32_t level, int32_t exp);

private:
    std::vector<std::pair<ObjectId, int64_t>> nets_;
};

}  // namespace testsupport
