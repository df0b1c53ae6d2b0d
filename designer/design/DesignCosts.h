// DesignCosts: the experience each level must cost so that a player of a
// pace spends the target hours on it, the inverse of `levelhost pace`.
//
// Nothing of the module's rules lives here. What one grant of each kind
// brings a player is measured through the module first (MeasurePaceGrants:
// its multipliers, area bonus and anti-addiction cut), which gives each
// range of the pace its experience an hour. The walk then plays the pace's
// grants in time as `pace` plans them (PlanPaceHour), so it knows the
// player's level, and with it the range, at the start of every hour. A
// level's cost is what the hours' average brings over the level's target
// hours, rounded on its own: levels of equal hours at the same pace cost
// alike, and a rounded cost changes that level's hours only.
//
// Grants come whole, and the pace grants each kind's share at the end of
// its part of the hour, carrying what does not buy a whole grant: the
// experience gathered lags the average by less than two grants of each
// kind, never leads it. A level's start and end thus fall late by less than
// the time two grants of each kind are worth, and its hours miss the target
// by less than that; this, and what the rounding moved, is the allowance a
// `pace` run is held to.
//
// Linear in the levels and the grants played.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "designer/design/DesignTarget.h"
#include "designer/shared/PaceRun.h"

namespace refhost {

struct DesignedLevel {
    int32_t level = 0;
    int64_t cost = 0;            // 1..2147483647
    double targetHours = 0.0;    // from the level below
    double expectedHours = 0.0;  // what the walk expects `pace` to measure
    // How far the played hours may lie from the target: the time two grants
    // of each kind are worth, and what the rounding moved.
    double allowedHours = 0.0;
};

struct DesignedCurve {
    int32_t maxLevel = 0;
    std::vector<DesignedLevel> levels;  // levels 2..maxLevel
};

// `credits` follows plan.ranges (MeasurePaceGrants). False with `error` set
// when the pace cannot play the target: it starts above level 1, a level
// has no range, a range brings no experience, the hours exceed MaxHours, or
// a level would cost more than 2147483647.
bool DesignCosts(const DesignTarget& target, const PacePlan& plan,
                 const std::vector<PaceCredits>& credits, DesignedCurve& curve, std::string& error);

// `value` (>= 1) to `digits` significant digits, to the nearest (at least 1).
int64_t RoundToDigits(int64_t value, int digits);

}  // namespace refhost
