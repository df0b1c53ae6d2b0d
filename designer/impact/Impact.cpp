// Lining up two curves, the impact report and `levelhost impact`.
#include "designer/impact/Impact.h"

#include <algorithm>

#include "designer/shared/StartModule.h"
#include "designer/shared/TableText.h"
#include "refhost/lib/Counted.h"

namespace refhost {
namespace {

const char kImpactUsage[] =
    "usage: levelhost impact [--module PATH] OLD_RESOURCES NEW_RESOURCES [--pace PACE.ini]\n"
    "                        [--players FILE]\n"
    "\n"
    "Compares the level curves of two resource folders as the module loads them:\n"
    "for each level the old and new cost and the change in total experience (and,\n"
    "with --pace, in hours of play) to reach it, the levels that become unreachable\n"
    "or reachable, and the MaxLevel. --players FILE (JSON Lines: {\"id\":...,\n"
    "\"level\":12,\"exp\":9000}) runs every player through the module on the new\n"
    "folder and says who rises at the next grant, who is above the new MaxLevel\n"
    "and what the module does with each. Exit status: 0 done, 1 the module failed\n"
    "or lines of the players file were skipped, 2 bad usage or an unreadable level,\n"
    "pace or players file. See docs/designers.md.\n";

std::string Cell(const ImpactSide& side, const std::string& text) { return side.present ? text : "-"; }

std::string Signed(int64_t value) { return (value > 0 ? "+" : "") + std::to_string(value); }

std::string SignedHours(double value) { return (value > 0 ? "+" : "") + PaceHours(value); }

std::string Note(const ImpactLevel& row, int32_t newMax) {
    if (row.before.reachable && !row.after.reachable)
        return row.level > newMax ? "unreachable now: above the new MaxLevel" : "unreachable now: the new curve stops below it";
    if (!row.before.reachable && row.after.reachable) return "reachable now";
    if (!row.after.reachable) return "unreachable in both";
    return "";
}

// A row without its level: rows that read alike are printed as one.
std::string RowCells(const ImpactLevel& row, bool withPace, int32_t newMax) {
    const ImpactSide& a = row.before;
    const ImpactSide& b = row.after;
    const bool both = a.present && b.present;
    const bool totals = a.reachable && b.reachable;
    std::string text = RightAligned(Cell(a, std::to_string(a.cost)), 12) +
                       RightAligned(Cell(b, std::to_string(b.cost)), 12) +
                       RightAligned(both ? Signed(int64_t{b.cost} - a.cost) : "-", 11) +
                       RightAligned(totals ? Signed(b.total - a.total) : "-", 14);
    if (withPace) {
        const bool hours = a.hours >= 0 && b.hours >= 0;
        text += RightAligned(a.hours >= 0 ? PaceHours(a.hours) : "-", 11) +
                RightAligned(b.hours >= 0 ? PaceHours(b.hours) : "-", 11) +
                RightAligned(hours ? SignedHours(b.hours - a.hours) : "-", 11);
    }
    const std::string note = Note(row, newMax);
    return text + (note.empty() ? "" : "   " + note) + "\n";
}

// One row per level; a run of levels whose rows read alike (most often
// "unreachable in both" against a huge MaxLevel) as one row "7..9".
std::string Rows(const LevelImpact& impact) {
    std::string text;
    const auto& levels = impact.levels;
    for (size_t i = 0; i < levels.size(); ++i) {
        const std::string cells = RowCells(levels[i], impact.withPace, impact.newMaxLevel);
        const size_t last = RunEnd(i, levels.size(), [&](size_t k) {
            return RowCells(levels[k], impact.withPace, impact.newMaxLevel) == cells;
        });
        text += RightAligned(LevelRange(levels[i].level, levels[last].level), 7) + cells;
        i = last;
    }
    return text;
}

std::string Header(bool withPace) {
    std::string text = RightAligned("level", 7) + RightAligned("old cost", 12) +
                       RightAligned("new cost", 12) + RightAligned("change", 11) +
                       RightAligned("total change", 14);
    if (withPace)
        text += RightAligned("old hours", 11) + RightAligned("new hours", 11) + RightAligned("change", 11);
    return text + "\n";
}

// Everything `impact` reads and runs.
struct ImpactInputs {
    PacePlan plan;
    PlayersFile players;
    LevelCurve before, after;
    PaceResult oldPace, newPace;
    PlayersImpact onPlayers;
};

// Reads the files and runs the module on both folders: -1 when all went
// well, else the exit status with `error` set.
int Gather(const CommandArgs& args, ImpactInputs& in, std::string& error) {
    const std::string module = args.Module();
    const std::string pace = args.Value("--pace"), players = args.Value("--players");
    if (!pace.empty() && !LoadPaceFile(pace, in.plan, error)) return kExitUsage;
    if (!players.empty() && !ReadPlayersFile(players, in.players, error)) return kExitUsage;
    const PacePlan* plan = pace.empty() ? nullptr : &in.plan;
    const int status = RunOnFolder(module, args.plain[0], plan, nullptr, in.before, in.oldPace,
                                   in.onPlayers, error);
    if (status >= 0) return status;
    return RunOnFolder(module, args.plain[1], plan, players.empty() ? nullptr : &in.players.players,
                       in.after, in.newPace, in.onPlayers, error);
}

ExitStatus RunImpactArgs(const CommandArgs& args, const CommandOutput& output) {
    if (args.plain.size() != 2) return output.UsageError("give the old and the new resource folder");
    ImpactInputs in;
    std::string error;
    const int status = Gather(args, in, error);
    if (status >= 0) return output.Fail(error, static_cast<ExitStatus>(status));
    const bool withPace = !args.Value("--pace").empty();
    const LevelImpact impact = CompareCurves(in.before, in.after, withPace ? &in.oldPace : nullptr,
                                             withPace ? &in.newPace : nullptr);
    std::string text = "impact of " + args.plain[1] + " on " + args.plain[0] + "\n" +
                       FormatImpact(impact) + FormatImpactSummary(impact, in.before, in.after);
    if (!args.Value("--players").empty()) text += FormatPlayersImpact(in.onPlayers, in.players);
    std::fputs(text.c_str(), output.out);
    for (const std::string& line : in.players.badLines) output.Fail(line);
    return in.players.badLines.empty() ? kExitOk : kExitFailure;
}

}  // namespace

int RunOnFolder(const std::string& module, const std::string& folder, const PacePlan* plan,
                const std::vector<DumpedPlayer>* players, LevelCurve& curve, PaceResult& pace,
                PlayersImpact& onPlayers, std::string& error) {
    const StartedModule started = StartModuleOn(module, folder);
    if (!started.Started()) {
        error = started.error;
        return started.status;
    }
    curve = ReadLevelCurve(*started.host->LevelSystem());
    curve.notes = started.notes;
    if (players != nullptr && !RunPlayersOn(*started.host, *players, onPlayers, error)) return kExitFailure;
    if (plan == nullptr) return -1;
    error = PaceRangeGap(*plan, curve.maxLevel);
    if (!error.empty()) return kExitUsage;
    pace.notes = started.notes;
    return PlayPace(*started.host, *plan, pace, error) ? -1 : kExitFailure;
}

std::string FormatImpact(const LevelImpact& impact) {
    std::string text;
    for (const std::string& note : impact.oldNotes) text += "note: on the old folder the module said: " + note + "\n";
    for (const std::string& note : impact.newNotes) text += "note: on the new folder the module said: " + note + "\n";
    text += Header(impact.withPace);
    text += Rows(impact);
    if (impact.unlistedFrom > 0) {
        text += RightAligned(LevelRange(impact.unlistedFrom, std::max(impact.oldMaxLevel, impact.newMaxLevel)), 7) +
                "   no entry in either curve: unreachable in both\n";
    }
    return text;
}

std::string FormatPlayersImpact(const PlayersImpact& players, const PlayersFile& file) {
    const PlayerCounts n = CountOutcomes(players);
    const auto count = [](size_t n, const char* one, const char* many) {
        return "\n  " + std::to_string(n) + " " + OneOrMany(static_cast<int64_t>(n), one, many);
    };
    std::string text = "players: " + std::to_string(players.outcomes.size()) + " read";
    if (!file.badLines.empty()) text += ", " + Counted(static_cast<int64_t>(file.badLines.size()), "line") + " skipped";
    text += count(n.rises, "rises", "rise") + " at their next grant" +
            count(n.jumps, "of them has", "of them have") + " experience for more than one level" +
            count(n.above, "is", "are") + " above the new MaxLevel " + std::to_string(players.maxLevel) +
            count(n.discarded, "at the top loses", "at the top lose") + " their experience at the next grant" +
            count(n.stopped, "stays", "stay") + " where the new curve stops them\n";
    for (const PlayerOutcome& o : players.outcomes) {
        if (o.fate == PlayerFate::Unaffected && !o.aboveMax) continue;
        // A player without an id is named by its line alone.
        const std::string line = std::to_string(o.player.line);
        text += (o.player.id.empty() ? "player on line " + line : "player " + o.player.id + " (line " + line + ")") +
                ": " + o.Text(players.maxLevel) + "\n";
    }
    return text;
}

Command ImpactCommand() {
    return {"impact", "what changing the curve of a live game does, level by level and to its players",
            kImpactUsage,
            {{"--module", "--pace", "--players"}, {}},
            &RunImpactArgs};
}

}  // namespace refhost
