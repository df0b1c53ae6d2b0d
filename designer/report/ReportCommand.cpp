// `levelhost report`: the options, the gathering and the page file.
#include "designer/report/ReportCommand.h"

#include <ctime>
#include <string>

#include "designer/chart/Chart.h"
#include "designer/report/ReportInputs.h"
#include "designer/report/ReportPage.h"

namespace refhost {
namespace {

const char kReportUsage[] =
    "usage: levelhost report [--module PATH] [--resources DIR] [--pace PACE.ini]\n"
    "                        [--compare OLD_DIR] [--players FILE] --html FILE\n"
    "\n"
    "Writes one self-contained HTML page about a resource folder: the module and\n"
    "the files read (sizes, SHA-256), the findings of check, the level curve with\n"
    "a linear/log switch, with --pace the hours per level, with --compare the old\n"
    "curve overlaid and the table of changes, with --players (JSON Lines, as for\n"
    "impact) what the new curve does to each player. See docs/designers.md.\n";

// The date and time in UTC, as "2026-05-01 14:03 UTC".
std::string Now() {
    // gmtime_r fills `parts` with the UTC breakdown of the current time; the 32-byte buffer is
    // ample for the 20 characters the format produces.
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &parts);
    return text;
}

ExitStatus RunReport(const CommandArgs& args, const CommandOutput& output) {
    // The command takes no bare arguments, and the first one found is named in the usage error.
    if (!args.plain.empty()) return output.UsageError("unexpected argument '" + args.plain.front() + "'");
    ReportOptions options;
    options.html = args.Value("--html");
    // The page file is the only required option; an empty --pace, --compare or --players simply
    // turns that part of the page off.
    if (options.html.empty()) return output.UsageError("give the page's file with --html FILE");
    options.module = args.Module();
    options.resources = args.Resources();
    options.pace = args.Value("--pace");
    options.oldResources = args.Value("--compare");
    options.players = args.Value("--players");

    ReportInputs in;
    std::string error;
    // GatherReport answers -1 when everything was read and run, so any status of zero or more is a
    // failure passed on with its message, and no page is written then.
    const int status = GatherReport(options, in, error);
    if (status >= 0) return output.Fail(error, static_cast<ExitStatus>(status));
    // Opened only now, so that a failed run leaves an earlier page as it was.
    chart::ChartFile page;
    if (!page.Open(options.html) || !page.WriteAndClose(RenderReportPage(options, in, Now()))) {
        chart::ReportCannotWrite("report", options.html, output.err);
        return kExitFailure;
    }
    std::fprintf(output.out, "report written to %s\n", options.html.c_str());
    // Each skipped line of the players file is reported after the page is written, and any of them
    // makes the run end with a failure even though the page stands.
    for (const std::string& line : in.players.badLines) output.Fail(line);
    return in.players.badLines.empty() ? kExitOk : kExitFailure;
}

}  // namespace

// The command's row holds its name, one-line summary, usage text, the six options it accepts and
// the function that runs it.
Command ReportCommand() {
    return {"report",
            "one HTML page of the files, findings, curve, pace, change and players",
            kReportUsage,
            {{"--module", "--resources", "--pace", "--compare", "--players", "--html"}, {}},
            &RunReport};
}

}  // namespace refhost
