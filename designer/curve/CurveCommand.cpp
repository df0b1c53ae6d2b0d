// `levelhost curve` and its text table. CSV and JSON are in
// LevelCurveData.cpp, the chart in LevelCurveSvg.cpp.
#include "designer/curve/CurveCommand.h"

#include "designer/shared/QuotedText.h"
#include "designer/shared/TableText.h"


namespace refhost {
namespace {

// The exit statuses given here are the ones RunLevelCurve returns: a missing LevelDefine.ini gives
// 2, any other load failure 1.
const char kCurveUsage[] =
    "usage: levelhost curve [--module PATH] [--resources DIR] [--csv | --json] [--svg FILE] [--log]\n"
    "\n"
    "Prints the experience each level costs and the total from level 1, as the\n"
    "module answers them once started on DIR: a table, or every level as CSV\n"
    "(--csv) or JSON (--json). --svg writes the chart, with a logarithmic\n"
    "experience axis under --log (which needs --svg). Exit status: 0 done, 1 the module failed or the\n"
    "chart cannot be written, 2 bad usage or DIR/Rule/LevelDefine.ini unreadable.\n"
    "See docs/designers.md.\n";

// Used both when the chart file cannot be opened and when writing it fails.
ExitStatus CannotWrite(const std::string& path, FILE* err) {
    chart::ReportCannotWrite("curve", path, err);
    return kExitFailure;
}

// Every usage check runs before anything is loaded, in order: stray arguments, --csv with --json,
// then --log without --svg. With neither --csv nor --json the format is the table.
ExitStatus RunCurveArgs(const CommandArgs& args, const CommandOutput& output) {
    if (!args.plain.empty()) return output.UsageError("unexpected argument " + args.plain[0]);
    if (args.Has("--csv") && args.Has("--json"))
        return output.UsageError("curve prints --csv or --json, not both");
    if (args.Has("--log") && args.Value("--svg").empty())
        return output.UsageError("--log sets the chart's axis: give --svg FILE too");
    CurveOptions curve;
    curve.module = args.Module();
    curve.resources = args.Resources();
    curve.svg = args.Value("--svg");
    curve.format = args.Has("--csv")    ? CurveFormat::Csv
                   : args.Has("--json") ? CurveFormat::Json
                                        : CurveFormat::Table;
    curve.log = args.Has("--log");
    return RunLevelCurve(curve, output.out, output.err);
}

// Fixed right-aligned widths of 9, 14 and 20 characters, shared by the header, so the columns line
// up; a note follows after three spaces.
std::string Row(const std::string& level, const std::string& cost, const std::string& total,
                const std::string& note) {
    std::string row = RightAligned(level, 9) + RightAligned(cost, 14) + RightAligned(total, 20);
    if (!note.empty()) row += "   " + note;
    return row + "\n";
}

}  // namespace

void WriteCurveTable(const LevelCurve& curve, ReportOut& out) {
    out << "level curve: MaxLevel " + std::to_string(curve.maxLevel) + "\n";
    for (const std::string& note : curve.notes) out << "note: the module said: " + ShownText(note) + "\n";
    out << Row("level", "experience", "total from level 1", "");
    const std::vector<CurveLevel>& levels = curve.levels;
    for (size_t i = 0; i < levels.size(); ++i) {
        const CurveLevel& entry = levels[i];
        std::string label = std::to_string(entry.level);
        // Reachable levels have no note. A stop means players end at the level before it: a stop
        // at level 7 notes "stop at level 6", worded by whether the cost was 0 or negative.
        std::string note = !entry.stop      ? (entry.reachable ? "" : "unreachable")
                           : entry.cost == 0 ? "no entry or 0: players stop at level "
                                             : "negative: players stop at level ";
        if (entry.stop) note += std::to_string(entry.level - 1);
        if (entry.stop && entry.cost == 0) {
            // A stop with cost 0 absorbs the following zero-cost stops: if levels 5 to 9 are all
            // such, one row labelled with the range 5 to 9 is printed and i moves to the run's
            // last index so the loop resumes after it.
            const size_t last = RunEnd(i, levels.size(), [&levels](size_t k) {
                return levels[k].stop && levels[k].cost == 0;
            });
            label = LevelRange(entry.level, levels[last].level);
            i = last;
        }
        // Level 1 is where players start, so it shows no cost; unreachable levels show no total.
        const std::string cost = entry.level == 1 ? "-" : std::to_string(entry.cost);
        const std::string total = entry.reachable ? std::to_string(entry.total) : "-";
        out << Row(label, cost, total, note);
    }
    // Levels from unlistedFrom up to MaxLevel, which the file gives no entry, are folded into one
    // zero-cost row.
    if (curve.unlistedFrom > 0) {
        out << Row(LevelRange(curve.unlistedFrom, curve.maxLevel), "0", "-", "no entry");
    }
    if (curve.levels.empty()) out << "(no levels: MaxLevel is below 1)\n";
}

std::string FormatCurveTable(const LevelCurve& curve) {
    return Gathered([&](ReportOut& out) { WriteCurveTable(curve, out); });
}

// The curve is loaded before anything is printed; the chart is opened before printing too, so an
// unusable --svg path fails with no table on stdout.
ExitStatus RunLevelCurve(const CurveOptions& options, FILE* out, FILE* err) {
    LevelCurve curve;
    std::string error;
    const CurveLoad loaded = LoadLevelCurve(options.module, options.resources, curve, error);
    if (loaded != CurveLoad::Loaded) {
        std::fprintf(err, "levelhost curve: %s\n", error.c_str());
        return loaded == CurveLoad::NoFile ? kExitUsage : kExitFailure;
    }
    chart::ChartFile chart;
    if (!chart.Open(options.svg)) return CannotWrite(options.svg, err);
    ReportOut report(out);
    if (options.format == CurveFormat::Csv)
        WriteCurveCsv(curve, report);
    else if (options.format == CurveFormat::Json)
        WriteCurveJson(curve, report);
    else
        WriteCurveTable(curve, report);
    // No open chart means no --svg was asked for.
    if (!chart.IsOpen()) return kExitOk;
    const auto scale = options.log ? chart::AxisScale::Log : chart::AxisScale::Linear;
    if (!chart.WriteAndClose(RenderCurveSvg(curve, scale))) return CannotWrite(options.svg, err);
    // The confirmation goes only under the table, keeping CSV and JSON output pure data.
    if (options.format == CurveFormat::Table)
        std::fprintf(out, "chart written to %s\n", options.svg.c_str());
    return kExitOk;
}

// The first list names options that take a value, the second plain flags.
Command CurveCommand() {
    return {"curve", "the experience per level and the total from level 1, as a table or a chart",
            kCurveUsage,
            {{"--module", "--resources", "--svg"}, {"--json", "--csv", "--log"}},
            &RunCurveArgs};
}

}  // namespace refhost
