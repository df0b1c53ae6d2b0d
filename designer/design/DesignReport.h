// DesignReport: the designed curve held against a `pace` run on the written
// file, level by level, and the forms `levelhost design` prints it in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "designer/design/DesignCosts.h"
#include "designer/shared/PaceRun.h"

namespace refhost {

struct PlayedLevel {
    int32_t level = 0;
    int64_t cost = 0;
    double targetHours = 0.0;
    double playedHours = -1.0;  // below 0: the run did not reach the level
    double allowedHours = 0.0;
    bool within = false;        // played, and within the allowed hours of the target

    double Difference() const { return playedHours - targetHours; }
};

struct DesignVerdict {
    std::vector<PlayedLevel> levels;  // levels 2..MaxLevel
    int32_t largestAt = 0;            // the level furthest from its target; 0: none played
    double largest = 0.0;             // its difference
    std::vector<int32_t> misses;      // levels outside their allowance, or not reached
    double targetTotal = 0.0;
    std::string paceEnd;              // how the run ended (PaceResult::EndText)
};

// Lines the run up with the design.
DesignVerdict JudgeDesign(const DesignedCurve& curve, const PaceResult& run);

// The table (runs of alike levels as one row "2..10"), the largest
// difference and the verdict.
std::string FormatDesignTable(const DesignVerdict& verdict);
// "level,cost,target_hours,played_hours,difference,allowed_hours,within"
// and one line per level.
std::string FormatDesignCsv(const DesignVerdict& verdict);
// The levels and the verdict as members of a JSON object (no braces).
std::string DesignJsonMembers(const DesignVerdict& verdict);

}  // namespace refhost
