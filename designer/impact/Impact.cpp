// Lining up two curves, the impact report and `levelhost impact`.
#include "designer/impact/Impact.h"

#include <algorithm>
#include <memory>

#include "designer/shared/QuotedText.h"
#include "designer/shared/StartModule.h"
#include "designer/shared/TableText.h"
#include "platform/Files.h"
#include "refhost/lib/Counted.h"

namespace refhost {
namespace {

// Printed for `levelhost impact --help` and after a usage error.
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

// A level missing from one curve shows "-" in that side's cell.
std::string Cell(const ImpactSide& side, const std::string& text) { return side.present ? text : "-"; }

// Only positive values get a '+'; zero stays "0", and negatives keep std::to_string's minus.
std::string Signed(int64_t value) { return (value > 0 ? "+" : "") + std::to_string(value); }

std::string SignedHours(double value) { return (value > 0 ? "+" : "") + PaceHours(value); }

// The lost-reachability case is split by the new MaxLevel. With newMax 50, level 60 is "above the
// new MaxLevel", while level 40 means the curve stops below it.
std::string Note(const ImpactLevel& row, int32_t newMax) {
    if (row.before.reachable && !row.after.reachable)
        return row.level > newMax ? "unreachable now: above the new MaxLevel" : "unreachable now: the new curve stops below it";
    if (!row.before.reachable && row.after.reachable) return "reachable now";
    // Both earlier cases are handled, so here `before` is unreachable too.
    if (!row.after.reachable) return "unreachable in both";
    return "";
}

// A row without its level: rows that read alike are printed as one.
std::string RowCells(const ImpactLevel& row, bool withPace, int32_t newMax) {
    const ImpactSide& a = row.before;
    const ImpactSide& b = row.after;
    const bool both = a.present && b.present;
    // The cost change needs both levels present; the total change needs both reachable.
    const bool totals = a.reachable && b.reachable;
    std::string text = RightAligned(Cell(a, std::to_string(a.cost)), 12) +
                       RightAligned(Cell(b, std::to_string(b.cost)), 12) +
                       RightAligned(both ? Signed(int64_t{b.cost} - a.cost) : "-", 11) +
                       RightAligned(totals ? Signed(b.total - a.total) : "-", 14);
    if (withPace) {
        // A negative hours value marks a side without hours; the change needs both sides.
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
void WriteRows(const LevelImpact& impact, ReportOut& out) {
    const auto& levels = impact.levels;
    for (size_t i = 0; i < levels.size(); ++i) {
        const std::string cells = RowCells(levels[i], impact.withPace, impact.newMaxLevel);
        // `last` ends the run of neighbouring rows whose cells equal this one's. Since the level
        // column is left out of the comparison, rows 7, 8 and 9 can match.
        const size_t last = RunEnd(i, levels.size(), [&](size_t k) {
            return RowCells(levels[k], impact.withPace, impact.newMaxLevel) == cells;
        });
        out << RightAligned(LevelRange(levels[i].level, levels[last].level), 7) + cells;
        // The loop's ++i then resumes after the run: after "7..9", i is 9, and the next row starts
        // at 10.
        i = last;
    }
}

// The column widths must match those in RowCells: 7, 12, 12, 11 and 14, plus three of 11 with
// pace.
std::string Header(bool withPace) {
    std::string text = RightAligned("level", 7) + RightAligned("old cost", 12) +
                       RightAligned("new cost", 12) + RightAligned("change", 11) +
                       RightAligned("total change", 14);
    if (withPace)
        text += RightAligned("old hours", 11) + RightAligned("new hours", 11) + RightAligned("change", 11);
    return text + "\n";
}

// The players of the file run on the new folder as they are read: the
// counts kept, the line of each affected player written to `lines` (a
// temporary file, copied to the report after the counts), each line
// skipped told on standard error at once.
struct PlayersRun {
    // Empty when no --players was given.
    std::string path;
    const CommandOutput* output = nullptr;
    PlayerCounts counts;
    // The new MaxLevel, read by PlayerRunner. It is used in every player's line and in the counts
    // text.
    int32_t maxLevel = 0;
    // Lines of the players file that were skipped. Any skipped line makes the report end with exit
    // status 1.
    size_t skipped = 0;
    // Owned by RunImpactArgs through a unique_ptr; written here, read back by CopyLines.
    FILE* lines = nullptr;
};

bool RunPlayers(Host& host, PlayersRun& run, std::string& error) {
    // Building the runner turns the host's transcript and message recording off before any player
    // is made.
    PlayerRunner runner(host);
    run.maxLevel = runner.MaxLevel();
    const PlayersSink sink{[&](const DumpedPlayer& dumped) {
                               PlayerOutcome outcome;
                               // A player that cannot be created makes the callback return false,
                               // with `error` set for the caller.
                               if (!runner.Run(dumped, outcome, error)) return false;
                               run.counts.Add(outcome);
                               // PlayerLine is "" for players the curve leaves alone, so only
                               // affected ones reach the file.
                               std::fputs(PlayerLine(outcome, run.maxLevel).c_str(), run.lines);
                               return true;
                           },
                           [&](const std::string& line) {
                               ++run.skipped;
                               // Each skipped line is reported through output at once, before any
                               // of the report is printed.
                               run.output->Fail(line);
                           }};
    return StreamPlayersFile(run.path, sink, error);
}

// Everything `impact` reads and runs.
struct ImpactInputs {
    PacePlan plan;
    LevelCurve before, after;
    PaceResult oldPace, newPace;
};

// Reads the files and runs the module on both folders: -1 when all went
// well, else the exit status with `error` set.
int Gather(const CommandArgs& args, ImpactInputs& in, PlayersRun* players, std::string& error) {
    const std::string module = args.Module();
    const std::string pace = args.Value("--pace");
    if (!pace.empty() && !LoadPaceFile(pace, in.plan, error)) return kExitUsage;
    if (players != nullptr && !platform::IsReadableFile(players->path.c_str())) {
        error = "cannot read the players file " + players->path;
        return kExitUsage;
    }
    const PacePlan* plan = pace.empty() ? nullptr : &in.plan;
    const int status = RunOnFolder(module, args.plain[0], plan, {}, in.before, in.oldPace, error);
    // A status of 0 or more is a failure; -1 goes on to the new folder.
    if (status >= 0) return status;
    RunPlayersOnHost onPlayers;
    if (players != nullptr)
        onPlayers = [players](Host& host, std::string& failure) { return RunPlayers(host, *players, failure); };
    return RunOnFolder(module, args.plain[1], plan, onPlayers, in.after, in.newPace, error);
}

// Copies the players' lines after the counts.
bool CopyLines(FILE* lines, FILE* out) {
    // The writes left the position at the end; rewinding reads the lines from the start.
    std::rewind(lines);
    char block[1 << 15];
    for (size_t got; (got = std::fread(block, 1, sizeof block, lines)) > 0;)
        if (std::fwrite(block, 1, got, out) != got) return false;
    // A short write fails at once. A read error shows only after fread returns 0, hence the ferror
    // test.
    return !std::ferror(lines);
}

struct ClosedFile {
    void operator()(FILE* file) const {
        // Skips null, since no temporary file exists without --players.
        if (file != nullptr) std::fclose(file);
    }
};

ExitStatus RunImpactArgs(const CommandArgs& args, const CommandOutput& output) {
    // Exactly the old and the new folder; options are not counted among the plain words.
    if (args.plain.size() != 2) return output.UsageError("give the old and the new resource folder");
    ImpactInputs in;
    PlayersRun players;
    players.path = args.Value("--players");
    players.output = &output;
    const std::unique_ptr<FILE, ClosedFile> lines(players.path.empty() ? nullptr : std::tmpfile());
    players.lines = lines.get();
    // Checked before Gather, so no module runs without a place for the players' lines.
    if (!players.path.empty() && lines == nullptr) return output.Fail("cannot make a temporary file for the players");
    std::string error;
    const int status = Gather(args, in, players.path.empty() ? nullptr : &players, error);
    if (status >= 0) return output.Fail(error, static_cast<ExitStatus>(status));
    // The pace results go to CompareCurves only when --pace was given.
    const bool withPace = !args.Value("--pace").empty();
    const LevelImpact impact = CompareCurves(in.before, in.after, withPace ? &in.oldPace : nullptr,
                                             withPace ? &in.newPace : nullptr);
    // Names the new folder first, then the old one, each through ShownText.
    std::fputs(("impact of " + ShownText(args.plain[1]) + " on " + ShownText(args.plain[0]) + "\n").c_str(),
               output.out);
    ReportOut report(output.out);
    WriteImpact(impact, report);
    std::fputs(FormatImpactSummary(impact, in.before, in.after).c_str(), output.out);
    if (players.path.empty()) return kExitOk;
    std::fputs(PlayerCountsText(players.counts, players.maxLevel, players.skipped).c_str(), output.out);
    if (!CopyLines(players.lines, output.out)) return output.Fail("cannot write the players' lines");
    // Skipped lines give exit status 1 even though the report is complete.
    return players.skipped == 0 ? kExitOk : kExitFailure;
}

}  // namespace

int RunOnFolder(const std::string& module, const std::string& folder, const PacePlan* plan,
                const RunPlayersOnHost& players, LevelCurve& curve, PaceResult& pace, std::string& error) {
    // Each call starts its own module on `folder`.
    const StartedModule started = StartModuleOn(module, folder);
    if (!started.Started()) {
        error = started.error;
        // The start's own exit status is passed through unchanged.
        return started.status;
    }
    curve = ReadLevelCurve(*started.host->LevelSystem());
    curve.notes = started.notes;
    // Players run before the pace run, on the same started host.
    if (players && !players(*started.host, error)) return kExitFailure;
    if (plan == nullptr) return -1;
    // A non-empty gap means the pace plan does not fit the curve's MaxLevel, which is bad usage
    // (2).
    error = PaceRangeGap(*plan, curve.maxLevel);
    if (!error.empty()) return kExitUsage;
    pace.notes = started.notes;
    // Returns -1 when the pace run succeeds and kExitFailure when it does not.
    return PlayPace(*started.host, *plan, pace, error) ? -1 : kExitFailure;
}

void WriteImpact(const LevelImpact& impact, ReportOut& out) {
    for (const std::string& note : impact.oldNotes) out << "note: on the old folder the module said: " + ShownText(note) + "\n";
    for (const std::string& note : impact.newNotes) out << "note: on the new folder the module said: " + ShownText(note) + "\n";
    out << Header(impact.withPace);
    WriteRows(impact, out);
    // 0 means every level up to the larger MaxLevel has a row. Otherwise the levels from
    // unlistedFrom up share one closing line.
    if (impact.unlistedFrom > 0) {
        out << RightAligned(LevelRange(impact.unlistedFrom, std::max(impact.oldMaxLevel, impact.newMaxLevel)), 7) +
                   "   no entry in either curve: unreachable in both\n";
    }
}

std::string FormatImpact(const LevelImpact& impact) {
    return Gathered([&](ReportOut& out) { WriteImpact(impact, out); });
}

std::string PlayerCountsText(const PlayerCounts& counts, int32_t maxLevel, size_t skipped) {
    // Each count starts on its own indented line, with the verb form chosen by n: "1 rises", "3
    // rise".
    const auto count = [](size_t n, const char* one, const char* many) {
        return "\n  " + std::to_string(n) + " " + OneOrMany(static_cast<int64_t>(n), one, many);
    };
    std::string text = "players: " + std::to_string(counts.read) + " read";
    // Only mentioned when some line was skipped: "12 read, 2 lines skipped".
    if (skipped > 0) text += ", " + Counted(static_cast<int64_t>(skipped), "line") + " skipped";
    return text + count(counts.rises, "rises", "rise") + " at their next grant" +
           count(counts.jumps, "of them has", "of them have") + " experience for more than one level" +
           count(counts.above, "is", "are") + " above the new MaxLevel " + std::to_string(maxLevel) +
           count(counts.discarded, "at the top loses", "at the top lose") + " their experience at the next grant" +
           count(counts.stopped, "stays", "stay") + " where the new curve stops them" +
           count(counts.unaffected, "is", "are") + " unaffected\n";
}

std::string PlayerLine(const PlayerOutcome& o, int32_t maxLevel) {
    // An unaffected player above the new MaxLevel is still listed.
    if (o.fate == PlayerFate::Unaffected && !o.aboveMax) return "";
    // A player without an id is named by its line alone.
    const std::string line = std::to_string(o.player.line);
    // With an empty id, the line number alone names the player.
    return (o.player.id.empty() ? "player on line " + line
                                : "player " + ShownText(o.player.id) + " (line " + line + ")") +
           ": " + o.Text(maxLevel) + "\n";
}

std::string FormatPlayersImpact(const PlayersImpact& players, const PlayersFile& file) {
    PlayerCounts counts;
    std::string lines;
    for (const PlayerOutcome& o : players.outcomes) {
        counts.Add(o);
        lines += PlayerLine(o, players.maxLevel);
    }
    // Here the skipped count is the number of bad lines the players file recorded.
    return PlayerCountsText(counts, players.maxLevel, file.badLines.size()) + lines;
}

Command ImpactCommand() {
    // Only the first set is filled: all three options take a value, and `impact` has no flags.
    return {"impact", "what changing the curve of a live game does, level by level and to its players",
            kImpactUsage,
            {{"--module", "--pace", "--players"}, {}},
            &RunImpactArgs};
}

}  // namespace refhost
