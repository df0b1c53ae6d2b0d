// levelhost: runs the level module the way a game server does, on a
// resource directory and a Lua scenario, and prints what the module did.
// Two subcommands serve game designers: `check` (the data files) and
// `curve` (the level curve as a table and a chart).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "module/Exports.h"
#include "platform/Files.h"
#include "refhost/lib/Counted.h"
#include "refhost/lib/DataCheck.h"
#include "refhost/lib/DefaultPaths.h"
#include "refhost/lib/Host.h"
#include "refhost/lib/LevelCurve.h"
#include "refhost/lib/Impact.h"
#include "refhost/lib/PaceReport.h"

namespace {

// Exit statuses as kUsage lists them: 2 comes back from UsageError, and 1 from every failure to
// load, initialise or run.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Printed whole after each usage error and on --help. The *_FROM_EXE macros are string literals
// joined into the text at compile time.
const char kUsage[] =
    "usage: levelhost [--module PATH] [--resources DIR] [--json] [SCENARIO.lua]\n"
    "       levelhost check [--module PATH] [--resources DIR] [--json]\n"
    "       levelhost curve [--module PATH] [--resources DIR] [--csv | --json] [--svg FILE] [--log]\n"
    "       levelhost pace [--module PATH] [--resources DIR] PACE.ini [--csv | --json] [--svg FILE]\n"
    "       levelhost impact [--module PATH] OLD_RESOURCES NEW_RESOURCES [--pace PACE.ini] [--players FILE]\n"
    "\n"
    "Loads the level module like a game server (version check, factory list,\n"
    "Create, Init, AfterInit), creates the classes \"player\" and \"BaseScene\"\n"
    "and one scene, runs the Lua scenario, and prints every effect of the module\n"
    "(messages, commands, system messages, script runs, property and data writes).\n"
    "\n"
    "options:\n"
    "  --module PATH     the module library (default: " LEVELHOST_MODULE_FROM_EXE "\n"
    "                    from levelhost's folder, as installed and as built); a bare\n"
    "                    name of a file in the current folder is that file\n"
    "  --resources DIR   the resource directory the kernel reports (default: the sample\n"
    "                    resources, " LEVELHOST_RESOURCES_FROM_EXE " from levelhost's folder);\n"
    "                    Rule/, Struct/, Player/, FarmAFK/ live here\n"
    "  --json            print the events as JSON Lines, one object per line; the\n"
    "                    scenario's print() output then goes to standard error\n"
    "  --help            show this help and exit\n"
    "  --version         show the version and the module interface version and exit\n"
    "  SCENARIO.lua      the scenario to run (default: DIR/demo.lua)\n"
    "\n"
    "exit status: 0 success, 1 the resource folder or the scenario is missing, the\n"
    "module failed to load or initialise or the scenario failed, 2 bad usage.\n"
    "See docs/refhost.md for the scenario API.\n"
    "\n"
    "check: lists every line of DIR/Rule/LevelDefine.ini that the module ignores\n"
    "or misreads, the holes and falls of the level curve, what\n"
    "DIR/Struct/LevelSystem.xml lacks, unreadable encodings, and faults of the\n"
    "level-up and AFK scripts, as errors and warnings (DIR/check-accept.txt keeps\n"
    "findings on purpose); exit 0 no error, 1 errors, 2 a file missing.\n"
    "curve: prints the experience per level and the total from level 1 as a table,\n"
    "or every level as CSV (--csv) or JSON (--json); --svg writes the chart, with a\n"
    "logarithmic experience axis under --log.\n"
    "pace: plays one player through the module with the grants of PACE.ini and\n"
    "prints the hours each level takes. impact: compares the curves of two resource\n"
    "folders and runs a players dump through the new one. See docs/designers.md.\n";

// Module and resource defaults come from refhost at construction. An empty scenario makes Run fall
// back to the resource folder's demo.lua.
struct Options {
    std::string module = refhost::DefaultModulePath();
    std::string resources = refhost::DefaultResourceFolder();
    std::string scenario;
    bool json = false;
    bool help = false;
    bool version = false;
};

// Writes the message and then the full usage to standard error, and returns 2 so that callers can
// return it as the exit status.
int UsageError(const std::string& message) {
    std::fprintf(stderr, "levelhost: %s\n%s", message.c_str(), kUsage);
    return kExitUsage;
}

// Parses argv into options; returns -1 on success, else the exit status.
int ParseArguments(int argc, char** argv, Options& options) {
    // Starts at 1 to skip the program name. A repeated --module or --resources keeps the last
    // value, and a lone "-" is taken as the scenario because an option needs more than one
    // character.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--module" || arg == "--resources") {
            // The value must exist and be non-empty. Taking it with ++i keeps it from being read
            // again as a scenario, so "--module --json" makes "--json" the module path.
            if (i + 1 >= argc || argv[i + 1][0] == 0) return UsageError(arg + " needs a value");
            (arg == "--module" ? options.module : options.resources) = argv[++i];
        } else if (arg.rfind("--module=", 0) == 0) {
            // 9 is the length of "--module=", and 12 on the next branch is the length of
            // "--resources=". An empty "--resources=" is caught below.
            options.module = arg.substr(9);
        } else if (arg.rfind("--resources=", 0) == 0) {
            options.resources = arg.substr(12);
        } else if (arg.size() > 1 && arg[0] == '-') {
            return UsageError("unknown option " + arg);
        } else if (!options.scenario.empty()) {
            return UsageError("only one scenario can be run");
        } else {
            options.scenario = arg;
        }
    }
    // Adds the trailing slash so that Run can append a file name directly: "res" becomes "res/"
    // and then "res/demo.lua".
    if (options.resources.empty()) return UsageError("--resources needs a directory");
    if (options.resources.back() != '/') options.resources += '/';
    return -1;
}

// Opens the file for reading and closes it at once, so a file that exists but cannot be opened
// counts as absent.
bool FileExists(const std::string& path) {
    FILE* stream = platform::OpenFile(path.c_str(), "rb");
    if (stream == nullptr) return false;
    std::fclose(stream);
    return true;
}

// "" when `dir` is a folder levelhost can list and read, else why not.
std::string UnreadableFolder(const std::string& dir) {
    struct stat info;
    // stat follows symbolic links, so a link to a folder passes. The errno text becomes the
    // reason.
    if (stat(dir.c_str(), &info) != 0) return std::strerror(errno);
    if (!S_ISDIR(info.st_mode)) return "not a folder";
    // R_OK lets the folder be listed and X_OK lets files inside it be opened, so both are
    // required.
    if (access(dir.c_str(), R_OK | X_OK) != 0) return std::strerror(errno);
    return "";
}

// What the run did, counted from its events.
struct RunSummary {
    // Filled by Count, which the transcript sink in Run calls once for each event.
    int grants = 0;
    int levelUps = 0;
    int errors = 0;

    void Count(const refhost::Event& event) {
        // Only Command events whose first argument is an integer equal to one of the two ids below
        // are counted. Every other command is ignored.
        if (event.kind == refhost::EventKind::Command && !event.args.empty()) {
            const refhost::Value& number = event.args[0];
            if (number.type == VTYPE_INT && number.i == kCommandExpGranted) ++grants;
            if (number.type == VTYPE_INT && number.i == kCommandLevelChanged) ++levelUps;
        }
        // Script errors and Echo events both count as errors in the summary line.
        if (event.kind == refhost::EventKind::ScriptError || event.kind == refhost::EventKind::Echo) {
            ++errors;
        }
    }
    std::string Line(int players) const {
        using refhost::Counted;
        return "summary: " + Counted(players, "player") + ", " + Counted(grants, "grant") + ", " +
               Counted(levelUps, "level-up") + ", " + Counted(errors, "error");
    }

    static constexpr int kCommandExpGranted = 175;
    static constexpr int kCommandLevelChanged = 50;
};

// fwrite writes every byte of the line, embedded NULs included, and then a newline.
void PrintLine(FILE* stream, const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
}

// The human-readable output: a run of identical lines prints once, with
// the count ("  set  2.1 ExpDiscountValue = 0   (x52)").
class CollapsingPrinter {
public:
    // Flushing here prints the last pending line even when Run returns early.
    ~CollapsingPrinter() { Flush(); }
    void Line(FILE* stream, const std::string& line) {
        // A line collapses only into the pending one on the same stream. For example, "a", "a",
        // "a", "b" prints "a   (x3)" when "b" arrives.
        if (stream == stream_ && line == pending_ && repeats_ > 0) {
            ++repeats_;
            return;
        }
        Flush();
        stream_ = stream;
        pending_ = line;
        repeats_ = 1;
    }
    void Flush() {
        if (repeats_ == 0) return;
        // The suffix is added to pending_ itself. Setting repeats_ to 0 below marks it printed,
        // and the next Line overwrites it.
        if (repeats_ > 1) pending_ += "   (x" + std::to_string(repeats_) + ")";
        PrintLine(stream_, pending_);
        // Flushing each line keeps stdout in order with the error messages that Run writes to
        // stderr.
        std::fflush(stream_);
        repeats_ = 0;
    }

private:
    // Used only once Line has set it, because Flush returns early while repeats_ is 0.
    FILE* stream_ = stdout;
    std::string pending_;
    int repeats_ = 0;
};

int Run(const Options& options) {
    // Checked before the host is built, so a bad folder fails with its own message and status 1.
    const std::string unreadable = UnreadableFolder(options.resources);
    if (!unreadable.empty()) {
        std::fprintf(stderr, "levelhost: cannot read the resource folder %s: %s\n",
                     options.resources.c_str(), unreadable.c_str());
        return kExitFailure;
    }
    std::string scenario = options.scenario;
    if (scenario.empty()) {
        // Relies on the trailing '/' that ParseArguments adds.
        scenario = options.resources + "demo.lua";
        if (!FileExists(scenario)) {
            std::fprintf(stderr, "levelhost: no scenario given and %s has no demo.lua\n",
                         options.resources.c_str());
            return kExitFailure;
        }
    }
    CollapsingPrinter printer;  // outlives the host, whose sinks use it
    RunSummary summary;
    refhost::Host host(options.resources);
    const bool json = options.json;
    // Every event is counted, in JSON mode too. JSON lines go straight to stdout and are never
    // collapsed.
    host.kernel().GetTranscript().SetSink([json, &printer, &summary](const refhost::Event& event) {
        summary.Count(event);
        if (json) {
            PrintLine(stdout, event.ToJson());
        } else {
            printer.Line(stdout, event.ToText());
        }
    });
    // In JSON mode, print() output goes to stderr so that stdout carries only event objects.
    host.SetPrintSink([json, &printer](const std::string& line) {
        if (json) {
            PrintLine(stderr, line);
        } else {
            printer.Line(stdout, line);
        }
    });
    // The transcript keeps no events in the command line: they are printed.
    host.kernel().GetTranscript().SetKeepEvents(false);

    // The printer holds nothing yet at this point, so the error needs no flush first.
    if (!host.LoadModuleLibrary(options.module)) {
        std::fprintf(stderr, "levelhost: %s\n", host.Error().c_str());
        return kExitFailure;
    }
    if (!json) {
        // The banner appears only in text mode, keeping JSON output to event lines.
        std::printf("levelhost: module %s (interface 0x%08X), resources %s\n",
                    options.module.c_str(), kZoGameLogicVersion, options.resources.c_str());
    }
    if (!host.InitModule()) {
        // The pending collapsed line is printed and stdout flushed first, so the output before the
        // failure appears above the error message. The two steps below and the scenario failure do
        // the same.
        printer.Flush();
        std::fflush(stdout);
        std::fprintf(stderr, "levelhost: %s\n", host.Error().c_str());
        return kExitFailure;
    }
    if (!host.AfterInitModule()) {
        printer.Flush();
        std::fflush(stdout);
        std::fprintf(stderr, "levelhost: %s\n", host.Error().c_str());
        return kExitFailure;
    }
    int status = kExitOk;
    // A failed scenario still reaches Stop, so the module is shut down; it returns 1 and prints no
    // summary.
    if (!host.RunScenarioFile(scenario)) {
        printer.Flush();
        std::fflush(stdout);
        std::fprintf(stderr, "levelhost: scenario %s: %s\n", scenario.c_str(), host.Error().c_str());
        status = kExitFailure;
    }
    host.Stop();
    // The summary line goes through the printer, so it also pushes out the line still pending
    // before it.
    if (!json && status == kExitOk) printer.Line(stdout, summary.Line(host.PlayerCount()));
    printer.Flush();
    std::fflush(stdout);
    return status;
}

// Options of `check` and `curve`: --module PATH, --resources DIR, --json,
// and for curve --csv, --svg FILE and --log. Returns -1 on success, else the
// exit status.
struct DesignerOptions {
    // Defaults match Options. svg, csv and log are set only for curve, because the parser rejects
    // them for check.
    std::string module = refhost::DefaultModulePath();
    std::string resources = refhost::DefaultResourceFolder();
    std::string svg;
    bool json = false;
    bool csv = false;
    bool log = false;
    bool help = false;
};

int ParseDesignerArguments(const std::string& command, int argc, char** argv,
                           DesignerOptions& options) {
    // Starts at 2 because argv[1] is the subcommand name.
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // --svg takes a value only under curve. Under check it falls through to the
        // unknown-argument error.
        const bool takesValue =
            arg == "--module" || arg == "--resources" || (arg == "--svg" && command == "curve");
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--csv" && command == "curve") {
            options.csv = true;
        } else if (arg == "--log" && command == "curve") {
            options.log = true;
        } else if (takesValue) {
            if (i + 1 >= argc || argv[i + 1][0] == 0) return UsageError(arg + " needs a value");
            (arg == "--svg" ? options.svg : arg == "--module" ? options.module : options.resources) =
                argv[++i];
        } else if (arg.rfind("--module=", 0) == 0) {
            options.module = arg.substr(9);
        } else if (arg.rfind("--resources=", 0) == 0) {
            options.resources = arg.substr(12);
        } else if (arg.rfind("--svg=", 0) == 0 && command == "curve") {
            options.svg = arg.substr(6);
        } else {
            return UsageError("unknown argument for " + command + ": " + arg);
        }
    }
    // The resource folder is passed on as given, without the trailing '/' that ParseArguments
    // adds.
    if (options.resources.empty()) return UsageError("--resources needs a directory");
    // Under check, --csv is never set, so only curve can reach this error.
    if (options.csv && options.json) return UsageError("curve prints --csv or --json, not both");
    return -1;
}

int RunDesignerCommand(const std::string& command, int argc, char** argv) {
    DesignerOptions options;
    const int parsed = ParseDesignerArguments(command, argc, argv, options);
    // A value of 0 or more is an exit status from UsageError; -1 means go on.
    if (parsed >= 0) return parsed;
    if (options.help) {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
    if (command == "check")
        return refhost::RunDataCheck(options.module, options.resources, options.json, stdout);
    refhost::CurveOptions curve;
    curve.module = options.module;
    curve.resources = options.resources;
    curve.svg = options.svg;
    // The checks are ordered csv, then json, then the table. The parser has already rejected csv
    // and json together.
    curve.format = options.csv    ? refhost::CurveFormat::Csv
                   : options.json ? refhost::CurveFormat::Json
                                  : refhost::CurveFormat::Table;
    curve.log = options.log;
    return refhost::RunLevelCurve(curve, stdout, stderr);
}

}  // namespace

int main(int argc, char** argv) {
    // pace and impact get only the arguments after the subcommand and parse them on their own. An
    // exception from either becomes status 1 with its message.
    const bool pace = argc >= 2 && std::strcmp(argv[1], "pace") == 0;
    if (pace || (argc >= 2 && std::strcmp(argv[1], "impact") == 0)) {
        try {
            return (pace ? refhost::RunPaceCommand : refhost::RunImpactCommand)(argc - 2, argv + 2,
                                                                              stdout, stderr);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "levelhost: %s\n", error.what());
            return kExitFailure;
        }
    }
    // check and curve get the full argv because their parser starts at index 2.
    if (argc >= 2 && (std::strcmp(argv[1], "check") == 0 || std::strcmp(argv[1], "curve") == 0)) {
        try {
            return RunDesignerCommand(argv[1], argc, argv);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "levelhost: %s\n", error.what());
            return kExitFailure;
        }
    }
    // Anything else, including no arguments, is a scenario run. A scenario path written exactly as
    // "check" or "curve" is taken as the subcommand, but "./check" is not.
    Options options;
    const int parsed = ParseArguments(argc, argv, options);
    if (parsed >= 0) return parsed;
    // --help wins over --version when both are given.
    if (options.help) {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
    if (options.version) {
        std::printf("levelhost %s (module interface 0x%08X)\n", LEVELHOST_VERSION,
                    kZoGameLogicVersion);
        return kExitOk;
    }
    try {
        // Exceptions from the host or the module during the run turn into status 1 with their
        // message.
        return Run(options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "levelhost: %s\n", error.what());
        return kExitFailure;
    }
}
