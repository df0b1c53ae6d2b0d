// Impact: what changing the level curve of a live game does, for
// `levelhost impact OLD_RESOURCES NEW_RESOURCES [--pace PACE.ini]
// [--players FILE]`.
//
// Both curves are what the module answers on each resource directory
// (LevelCurve.h); with a pace file, both are played (PaceRun.h); with a
// players file, every player is run through the module on the new resources
// (ImpactPlayers.h). This unit lines the answers up level by level and says
// what changed. Results are plain values owned by the caller.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "designer/impact/ImpactPlayers.h"
#include "designer/shared/Command.h"
#include "designer/shared/LevelCurve.h"
#include "designer/shared/PaceRun.h"
#include "designer/shared/TableText.h"

namespace refhost {

// One level in both curves. A side without the level (above its MaxLevel)
// has `present` false; hours are below 0 when the pace run did not reach
// the level or no pace was given.
struct ImpactSide {
    bool present = false;
    int32_t cost = 0;
    bool reachable = false;
    int64_t total = 0;  // from level 1, when reachable
    double hours = -1.0;
};

struct ImpactLevel {
    int32_t level = 0;
    ImpactSide before;
    ImpactSide after;
};

struct LevelImpact {
    int32_t oldMaxLevel = 0;
    int32_t newMaxLevel = 0;
    std::vector<ImpactLevel> levels;  // from level 2, up to the last level either curve lists
    int32_t unlistedFrom = 0;  // > 0: levels unlistedFrom..the higher MaxLevel cost 0 in both
    std::vector<std::string> oldNotes, newNotes;
    bool withPace = false;
    PaceResult oldPace, newPace;
};

// Lines up the two curves (and the two pace runs, when not null).
LevelImpact CompareCurves(const LevelCurve& before, const LevelCurve& after,
                          const PaceResult* oldPace = nullptr, const PaceResult* newPace = nullptr);

// The table of levels (a run of levels whose rows read alike shares one
// row, "3..49"), then what became unreachable or reachable, the MaxLevel
// and the experience (and hours) to the top.
// Written as it is made, or gathered in a string.
void WriteImpact(const LevelImpact& impact, ReportOut& out);
std::string FormatImpact(const LevelImpact& impact);
// The counts, then one line per affected player.
std::string FormatPlayersImpact(const PlayersImpact& players, const PlayersFile& file);
// The counts alone, `skipped` lines of the file said in the first.
std::string PlayerCountsText(const PlayerCounts& counts, int32_t maxLevel, size_t skipped);
// The line of a player whom the new curve affects, its id shown safely;
// "" for one it leaves alone.
std::string PlayerLine(const PlayerOutcome& outcome, int32_t maxLevel);

// `levelhost impact`: its row of the command table. Exit status: 0 done, 1
// the module failed or lines of the players file were skipped, 2 bad usage
// or an unreadable level, pace or players file.
Command ImpactCommand();

}  // namespace refhost
