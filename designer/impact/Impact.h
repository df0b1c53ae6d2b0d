// Impact: what changing the level curve of a live game does, for
// `levelhost impact OLD_RESOURCES NEW_RESOURCES [--pace PACE.ini]
// [--players FILE]`.
//
// Both curves are what the module answers on each resource directory
// (LevelCurve.h); with a pace file, both are played (PaceRun.h); with a
// players file, every player is run through the module on the new resources
// (ImpactPlayers.h). This unit lines the answers up level by level and says
// what changed (CurveComparison.h). Results are plain values owned by the
// caller.
#pragma once

#include <cstdint>
#include <functional>
#include <cstdio>
#include <string>
#include <vector>

#include "designer/impact/ImpactPlayers.h"
#include "designer/shared/Command.h"
#include "designer/shared/CurveComparison.h"
#include "designer/shared/LevelCurve.h"
#include "designer/shared/PaceRun.h"
#include "designer/shared/TableText.h"

namespace refhost {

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
// Starts the module once on `folder` (StartModuleOn) and asks it
// everything: the curve, the players (when given; before the pace run,
// whose world settings they must not see) and the pace run (when asked
// for). The module is stopped before the next folder's start: both would
// share the library's globals. -1 when all went well, else the exit status
// with `error` set.
// `players` runs the players on the started module (empty: no players).
using RunPlayersOnHost = std::function<bool(Host& host, std::string& error)>;
int RunOnFolder(const std::string& module, const std::string& folder, const PacePlan* plan,
                const RunPlayersOnHost& players, LevelCurve& curve, PaceResult& pace, std::string& error);

Command ImpactCommand();

}  // namespace refhost
