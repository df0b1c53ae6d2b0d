// The table, CSV and JSON forms of a pace run, and `levelhost pace`.
#include "designer/pace/PaceReport.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "designer/shared/QuotedText.h"
#include "refhost/lib/Counted.h"
#include "refhost/lib/Json.h"

namespace refhost {
namespace {

// Shown as this command's usage text (it is the third member of the row PaceCommand returns); the
// exit statuses it lists are the ones RunPaceArgs returns: 2 for usage errors, for a pace file
// LoadPaceFile refuses, and when SimulatePace flags bad input, and 1 otherwise.
const char kPaceUsage[] =
    "usage: levelhost pace [--module PATH] [--resources DIR] PACE.ini [--svg FILE] [--csv] [--json]\n"
    "\n"
    "Plays one player through the level module with the grants PACE.ini describes,\n"
    "hour by hour, and prints for each level the hours to reach it and the hours\n"
    "from the start, and where the module stops the player. --csv and --json print\n"
    "the same for tools; --svg writes the chart. Exit status: 0 done, 1 the module\n"
    "failed or the chart could not be written, 2 bad usage, an unreadable or wrong\n"
    "pace file, or an unreadable level file. See docs/designers.md.\n";

// Used both when the chart file cannot be opened and when writing it fails, so either case gives
// status 1 with the same message.
ExitStatus CannotWrite(const std::string& path, FILE* err) {
    chart::ReportCannotWrite("pace", path, err);
    return kExitFailure;
}

// The chart file is opened before any report is printed, so an unwritable --svg path fails before
// anything reaches `out`. If Open succeeds but leaves the chart closed, as the IsOpen check below
// allows, the run ends after the report.
ExitStatus RunPaceArgs(const CommandArgs& args, const CommandOutput& output) {
    // The one plain word is the pace file: none or two of them is a usage error.
    if (args.plain.size() != 1) return output.UsageError("give exactly one pace file");
    if (args.Has("--csv") && args.Has("--json"))
        return output.UsageError("--csv and --json exclude each other");
    FILE* out = output.out;
    FILE* err = output.err;
    std::string error;
    PacePlan plan;
    if (!LoadPaceFile(args.plain[0], plan, error)) return output.Fail(error, kExitUsage);
    PaceResult result;
    bool badInput = false;
    // `badInput` separates input SimulatePace could not use (status 2) from a failure of the
    // module itself (status 1).
    if (!SimulatePace(args.Module(), args.Resources(), plan, result, error, &badInput))
        return output.Fail(error, badInput ? kExitUsage : kExitFailure);
    const std::string svgPath = args.Value("--svg");
    chart::ChartFile chart;
    if (!chart.Open(svgPath)) return CannotWrite(svgPath, err);
    ReportOut report(out);
    // Both flags together were refused above, so this chain sees at most one; the table is the
    // default.
    if (args.Has("--json"))
        WritePaceJson(result, report);
    else if (args.Has("--csv"))
        WritePaceCsv(result, report);
    else
        WritePaceTable(result, report);
    if (!chart.IsOpen()) return kExitOk;
    if (!chart.WriteAndClose(RenderPaceSvg(result))) return CannotWrite(svgPath, err);
    // The confirmation goes with the table only, so CSV and JSON output stay machine-readable.
    if (!args.Has("--json") && !args.Has("--csv")) std::fprintf(out, "chart written to %s\n", svgPath.c_str());
    return kExitOk;
}

}  // namespace

const char* PaceEndName(PaceEnd end) {
    switch (end) {
    case PaceEnd::Cap: return "cap";
    case PaceEnd::Stop: return "stop";
    case PaceEnd::NoRange: return "no-range";
    case PaceEnd::NoProgress: return "no-progress";
    case PaceEnd::HourLimit: return "hour-limit";
    case PaceEnd::GrantLimit: return "grant-limit";
    }
    // Reached only by a value outside the listed enumerators; JSON then gets an empty "reason".
    return "";
}

void WritePaceTable(const PaceResult& result, ReportOut& out) {
    out << "pace from level " + std::to_string(result.startLevel) + ", MaxLevel " +
               std::to_string(result.maxLevel) + "\n";
    // Notes come from the module and pass through ShownText before they are printed.
    for (const std::string& note : result.notes) out << "note: the module said: " + ShownText(note) + "\n";
    out << RightAligned("level", 9) + RightAligned("experience", 14) + RightAligned("hours", 12) +
               RightAligned("total hours", 14) + "\n";
    for (const PaceLevel& level : result.levels) {
        out << RightAligned(std::to_string(level.level), 9) + RightAligned(std::to_string(level.cost), 14) +
                   RightAligned(PaceHours(level.hours), 12) + RightAligned(PaceHours(level.totalHours), 14) + "\n";
    }
    // The end at the grant limit gives the count itself.
    const bool counted = result.end == PaceEnd::GrantLimit;
    // The grant count is appended in parentheses, except when the run ended at the grant limit,
    // whose own text already states it.
    out << result.EndText() + (counted ? "" : " (" + Counted(result.grants, "grant") + ")") + "\n";
}

// Only the level rows: no notes and no end line. Hours use the same PaceHours(…, 4) form as the
// JSON.
void WritePaceCsv(const PaceResult& result, ReportOut& out) {
    out << "level,cost,hours,total_hours\n";
    for (const PaceLevel& level : result.levels) {
        out << std::to_string(level.level) + "," + std::to_string(level.cost) + "," + PaceHours(level.hours, 4) +
                   "," + PaceHours(level.totalHours, 4) + "\n";
    }
}

// Built by concatenation: keys are fixed, numbers are written as they are, and only the end
// reason, the end text and the notes pass through JsonString. Notes are first converted by
// DesignerUtf8, as lines that are not UTF-8 are in the players file.
void WritePaceJson(const PaceResult& result, ReportOut& out) {
    out << "{\"start_level\":" + std::to_string(result.startLevel) +
               ",\"max_level\":" + std::to_string(result.maxLevel) + ",\"levels\":[";
    for (size_t i = 0; i < result.levels.size(); ++i) {
        const PaceLevel& level = result.levels[i];
        // A comma goes before every element but the first.
        out << std::string(i == 0 ? "" : ",") + "{\"level\":" + std::to_string(level.level) +
                   ",\"cost\":" + std::to_string(level.cost) + ",\"hours\":" + PaceHours(level.hours, 4) +
                   ",\"total_hours\":" + PaceHours(level.totalHours, 4) + "}";
    }
    // The end, the grant count and the notes are gathered into one string and written with one
    // `<<`.
    std::string tail = "],\"end\":{\"reason\":" + JsonString(PaceEndName(result.end)) +
                       ",\"level\":" + std::to_string(result.endLevel) +
                       ",\"hours\":" + PaceHours(result.endHours, 4) + ",\"text\":" + JsonString(result.EndText()) +
                       "},\"grants\":" + std::to_string(result.grants) + ",\"notes\":[";
    for (size_t i = 0; i < result.notes.size(); ++i)
        tail += (i == 0 ? "" : ",") + JsonString(DesignerUtf8(result.notes[i]));
    out << tail + "]}\n";
}

// Each Format* runs its Write* against a ReportOut that Gathered collects into a string.
std::string FormatPaceTable(const PaceResult& result) {
    return Gathered([&](ReportOut& out) { WritePaceTable(result, out); });
}

std::string FormatPaceCsv(const PaceResult& result) {
    return Gathered([&](ReportOut& out) { WritePaceCsv(result, out); });
}

std::string FormatPaceJson(const PaceResult& result) {
    return Gathered([&](ReportOut& out) { WritePaceJson(result, out); });
}

// The first option list holds those RunPaceArgs reads with Value (--module, --resources, --svg);
// the second holds those it tests with Has (--csv, --json).
Command PaceCommand() {
    return {"pace", "the hours one player of a pace file takes to reach each level", kPaceUsage,
            {{"--module", "--resources", "--svg"}, {"--csv", "--json"}},
            &RunPaceArgs};
}

}  // namespace refhost
