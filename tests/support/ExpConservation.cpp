/*
 * Keeps a per-player running net of the experience the module reports entering or leaving a total,
 * in one flat vector searched linearly. Record folds each report into its player's entry, and Net
 * and OnlyFor read the entries back. Total works out a player's absolute total from the level
 * table, so a test can compare its change with Net.
 */
#include "tests/support/ExpConservation.h"

#include <algorithm>

namespace testsupport {

void ExpConservation::Record(const ObjectId& player, level::ExpFlow flow, int64_t amount) {
    // Only the discard at the top of the table and the clamp cuts remove experience; every other
    // flow adds to the total.
    const bool leaves = flow == level::ExpFlow::kTopDiscarded || flow == level::ExpFlow::kClampCut;
    const int64_t signedAmount = leaves ? -amount : amount;
    // A player's first record appends an entry, and later ones add to it, so each player has at
    // most one entry.
    for (auto& [id, net] : nets_) {
        if (id == player) {
            net += signedAmount;
            return;
        }
    }
    nets_.emplace_back(player, signedAmount);
}

int64_t ExpConservation::Net(const ObjectId& player) const {
    for (const auto& [id, net] : nets_)
        if (id == player) return net;
    // A player with no record has entered and lost nothing.
    return 0;
}

// Another player's entry still passes when its records cancel out to 0.
bool ExpConservation::OnlyFor(const ObjectId& player) const {
    return std::all_of(nets_.begin(), nets_.end(),
                       [&](const auto& entry) { return entry.first == player || entry.second == 0; });
}

int64_t ExpConservation::Total(ILevelSystem& levels, int32_t level, int32_t exp) {
    int64_t total = exp;
    // U is 0 from the top level on, so the sum stops there.
    const int32_t below = std::min(level, levels.GetMaxLevel());
    // Sums levels 1 to below-1. For example, level 3 with exp 50 gives 50 + U(1) + U(2).
    for (int32_t l = 1; l < below; ++l) total += static_cast<int32_t>(levels.GetUpgradeExp(l));
    return total;
}

}  // namespace testsupport
