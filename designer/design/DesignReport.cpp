// Judging a designed curve by its pace run, and printing the verdict.
#include "designer/design/DesignReport.h"

#include <cmath>

#include "refhost/lib/Json.h"
#include "designer/shared/LevelCurve.h"
#include "designer/shared/TableText.h"

namespace refhost {
namespace {

// Binary noise of the sums of hours must not turn an exact hit into a miss.
constexpr double kHoursNoise = 1e-9;

// "+0.25", "-0.25", and "0.00" for what rounds to nothing.
std::string SignedHours(double hours, int decimals) {
    // The magnitude is formatted first, so the rounding decides what counts as zero. -0.001 with 2
    // decimals gives "0.00", which holds only '0' and '.', so it is returned without a sign. 0.25
    // gives "+0.25".
    const std::string text = PaceHours(std::fabs(hours), decimals);
    if (text.find_first_not_of("0.") == std::string::npos) return text;
    return (hours > 0.0 ? "+" : "-") + text;
}

std::string RowCells(const PlayedLevel& row) {
    // The -1 default of playedHours marks a level the run never reached. Such rows show "-" and
    // the note "not reached". A played row outside its allowance shows "misses".
    const bool played = row.playedHours >= 0.0;
    return RightAligned(std::to_string(row.cost), 12) + RightAligned(PaceHours(row.targetHours), 11) +
           RightAligned(played ? PaceHours(row.playedHours) : "-", 11) +
           RightAligned(played ? SignedHours(row.Difference(), 2) : "-", 12) +
           (row.within ? "" : played ? "   misses: beyond the allowance" : "   not reached");
}

// "2, 5..9, 12".
std::string LevelList(const std::vector<int32_t>& levels) {
    std::string text;
    for (size_t i = 0; i < levels.size(); ++i) {
        // Consecutive levels join one run: for {2,5,6,7,8,9,12} the run from 5 ends at 9, and
        // LevelRange prints it as one item. Setting `i` to `last` lets the loop's ++i start the
        // next run.
        const size_t last = RunEnd(i, levels.size(), [&](size_t k) { return levels[k] == levels[k - 1] + 1; });
        text += (text.empty() ? "" : ", ") + LevelRange(levels[i], levels[last]);
        i = last;
    }
    return text;
}

}  // namespace

DesignVerdict JudgeDesign(const DesignedCurve& curve, const PaceResult& run) {
    DesignVerdict verdict;
    // Each designed level becomes one row. A level the run never reached keeps playedHours at -1
    // and `within` false, so it lands in `misses`.
    verdict.paceEnd = run.EndText();
    for (const DesignedLevel& level : curve.levels) {
        PlayedLevel row;
        row.level = level.level;
        row.cost = level.cost;
        row.targetHours = level.targetHours;
        row.allowedHours = level.allowedHours;
        verdict.targetTotal += level.targetHours;
        // The run starts at level 1 and records every level it reaches, in order.
        const size_t index = static_cast<size_t>(level.level) - 2;
        if (index < run.levels.size() && run.levels[index].level == level.level) {
            row.playedHours = run.levels[index].hours;
            // With an allowance of 0.05 hours, a difference of 0.0500000000001 still counts as
            // within. Only noise above 1e-9 turns a hit into a miss.
            row.within = std::fabs(row.Difference()) <= row.allowedHours + kHoursNoise;
            // The first played level sets the largest difference. After that only a strictly
            // larger absolute difference replaces it, so on a tie the lower level stays.
            if (verdict.largestAt == 0 || std::fabs(row.Difference()) > std::fabs(verdict.largest)) {
                verdict.largestAt = row.level;
                verdict.largest = row.Difference();
            }
        }
        if (!row.within) verdict.misses.push_back(row.level);
        verdict.levels.push_back(row);
    }
    return verdict;
}

std::string FormatDesignTable(const DesignVerdict& verdict) {
    // The header widths (9, 12, 11, 11, 12) match the column widths in RowCells and the 9-wide
    // level column, so the headings line up with the values.
    std::string text = RightAligned("level", 9) + RightAligned("cost", 12) + RightAligned("target h", 11) +
                       RightAligned("played h", 11) + RightAligned("difference", 12) + "\n";
    const auto& rows = verdict.levels;
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string cells = RowCells(rows[i]);
        // Rows merge when their formatted cells are equal. Levels whose differences only differ
        // below the printed precision therefore share one "2..10" row.
        const size_t last = RunEnd(i, rows.size(), [&](size_t k) { return RowCells(rows[k]) == cells; });
        text += RightAligned(LevelRange(rows[i].level, rows[last].level), 9) + cells + "\n";
        i = last;
    }
    if (verdict.largestAt > 0) {
        // Finds the worst row with the same level-minus-2 indexing JudgeDesign used, to print the
        // allowance at that level.
        const PlayedLevel& worst = rows[static_cast<size_t>(verdict.largestAt) - 2];
        text += "largest difference: " + SignedHours(verdict.largest, 4) + " hours at level " +
                std::to_string(verdict.largestAt) + " (allowed there: " + PaceHours(worst.allowedHours, 4) + ")\n";
    }
    text += "pace on the written file: " + verdict.paceEnd + " (target " + PaceHours(verdict.targetTotal) + ")\n";
    if (verdict.misses.empty())
        return text + "every level is within its allowance of the target (two grants of each kind, and the rounding)\n";
    // "level 7 misses" for one miss, and "levels 2..4, 9 miss" for several.
    return text + "level" + (verdict.misses.size() > 1 ? "s " : " ") + LevelList(verdict.misses) +
           (verdict.misses.size() > 1 ? " miss" : " misses") + " the target by more than the allowance\n";
}

std::string FormatDesignCsv(const DesignVerdict& verdict) {
    std::string text = "level,cost,target_hours,played_hours,difference,allowed_hours,within\n";
    for (const PlayedLevel& row : verdict.levels) {
        // An unreached level leaves the played and difference fields empty, so the CSV keeps seven
        // columns on every line.
        const bool played = row.playedHours >= 0.0;
        text += std::to_string(row.level) + "," + std::to_string(row.cost) + "," + PaceHours(row.targetHours, 4) +
                "," + (played ? PaceHours(row.playedHours, 4) : "") + "," +
                (played ? PaceHours(row.Difference(), 4) : "") + "," + PaceHours(row.allowedHours, 4) + "," +
                (row.within ? "true" : "false") + "\n";
    }
    return text;
}

std::string DesignJsonMembers(const DesignVerdict& verdict) {
    std::string text = "\"levels\":[";
    for (size_t i = 0; i < verdict.levels.size(); ++i) {
        const PlayedLevel& row = verdict.levels[i];
        const bool played = row.playedHours >= 0.0;
        // An unreached level writes null for played_hours and difference. Its allowance and
        // `within` are still written.
        text += std::string(i == 0 ? "" : ",") + "{\"level\":" + std::to_string(row.level) +
                ",\"cost\":" + std::to_string(row.cost) + ",\"target_hours\":" + PaceHours(row.targetHours, 4) +
                ",\"played_hours\":" + (played ? PaceHours(row.playedHours, 4) : "null") +
                ",\"difference\":" + (played ? PaceHours(row.Difference(), 4) : "null") +
                ",\"allowed_hours\":" + PaceHours(row.allowedHours, 4) +
                ",\"within\":" + (row.within ? "true" : "false") + "}";
    }
    text += "],\"largest_difference\":";
    text += verdict.largestAt == 0 ? "null"
                                   : "{\"level\":" + std::to_string(verdict.largestAt) +
                                         ",\"hours\":" + PaceHours(verdict.largest, 4) + "}";
    text += ",\"misses\":[";
    for (size_t i = 0; i < verdict.misses.size(); ++i) text += (i == 0 ? "" : ",") + std::to_string(verdict.misses[i]);
    // paceEnd is free text, so JsonString quotes it. There are no outer braces, so the caller can
    // add members of its own around these.
    return text + "],\"pace_end\":" + JsonString(verdict.paceEnd);
}

}  // namespace refhost
