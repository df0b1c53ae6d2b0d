// The scenario run of levelhost: the module started on a resource folder
// the way a game server starts it, a Lua scenario run against it, and every
// effect of the module printed as it happens.
#include "refhost/lib/ScenarioRun.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "module/Exports.h"
#include "module/LevelVocabulary.h"
#include "platform/Files.h"
#include "refhost/lib/Counted.h"
#include "refhost/lib/Host.h"
#include "refhost/lib/ScriptEngine.h"

namespace refhost {
namespace {

// "" when `dir` is a folder levelhost can list and read, else why not.
std::string UnreadableFolder(const std::string& dir) {
    // stat follows links, so a link to a folder counts as a folder.
    struct stat info;
    if (stat(dir.c_str(), &info) != 0) return std::strerror(errno);
    if (!S_ISDIR(info.st_mode)) return "not a folder";
    // Read permission lets the folder be listed, and execute lets files inside it be opened.
    if (access(dir.c_str(), R_OK | X_OK) != 0) return std::strerror(errno);
    return "";
}

// What the run did, counted from its events.
struct RunSummary {
    int grants = 0;
    int levelUps = 0;
    int errors = 0;

    // A command counts only when its first argument is an int equal to one of the two vocabulary
    // codes. Script errors and echo events both count as errors.
    void Count(const Event& event) {
        if (event.kind == EventKind::Command && !event.args.empty()) {
            const Value& number = event.args[0];
            if (number.type == VTYPE_INT && number.i == kCommandExpGranted) ++grants;
            if (number.type == VTYPE_INT && number.i == kCommandLevelChanged) ++levelUps;
        }
        if (event.kind == EventKind::ScriptError || event.kind == EventKind::Echo) {
            ++errors;
        }
    }
    std::string Line(int players) const {
        return "summary: " + Counted(players, "player") + ", " + Counted(grants, "grant") + ", " +
               Counted(levelUps, "level-up") + ", " + Counted(errors, "error");
    }

    static constexpr int kCommandExpGranted = level_vocabulary::command::kExpGranted;
    static constexpr int kCommandLevelChanged = level_vocabulary::command::kLevelChanged;
};

void PrintLine(FILE* stream, const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
}

// The human-readable output: a run of identical lines prints once, with
// the count ("  set  2.1 ExpDiscountValue = 0   (x52)").
class CollapsingPrinter {
public:
    ~CollapsingPrinter() { Flush(); }
    void Line(FILE* stream, const std::string& line) {
        // The repeats_ check keeps a line from merging with stale text left in pending_ after
        // Flush.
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
        // Three identical lines print once with "   (x3)" appended; a single line prints bare.
        if (repeats_ > 1) pending_ += "   (x" + std::to_string(repeats_) + ")";
        PrintLine(stream_, pending_);
        // Flushing every line keeps stdout in order with the messages written to stderr.
        std::fflush(stream_);
        repeats_ = 0;
    }

private:
    FILE* stream_ = stdout;
    std::string pending_;
    int repeats_ = 0;
};

}  // namespace

ExitStatus RunScenario(const ScenarioOptions& options) {
    const std::string unreadable = UnreadableFolder(options.resources);
    if (!unreadable.empty()) {
        std::fprintf(stderr, "levelhost: cannot read the resource folder %s: %s\n",
                     options.resources.c_str(), unreadable.c_str());
        return kExitFailure;
    }
    std::string scenario = options.scenario;
    if (scenario.empty()) {
        // The folder path ends in '/', so plain concatenation gives e.g. "res/demo.lua".
        scenario = options.resources + "demo.lua";
        if (!platform::IsReadableFile(scenario.c_str())) {
            std::fprintf(stderr, "levelhost: no scenario given and %s has no demo.lua\n",
                         options.resources.c_str());
            return kExitFailure;
        }
    }
    CollapsingPrinter printer;  // outlives the host, whose sinks use it
    RunSummary summary;
    Host host(options.resources);
    const bool json = options.json;
    // Events are counted in both modes, but only the text output uses the summary.
    host.kernel().GetTranscript().SetSink([json, &printer, &summary](const Event& event) {
        summary.Count(event);
        if (json) {
            PrintLine(stdout, event.ToJson());
        } else {
            printer.Line(stdout, event.ToText());
        }
    });
    host.SetPrintSink([json, &printer](const std::string& line) {
        if (json) {
            // In JSON mode print() output goes to stderr, so stdout carries only JSON lines.
            PrintLine(stderr, line);
        } else {
            printer.Line(stdout, line);
        }
    });
    // The transcript keeps no events in the command line: they are printed.
    host.kernel().GetTranscript().SetKeepEvents(false);
    host.kernel().Scripts().SetInstructionLimit(options.maxInstructions);

    if (!host.LoadModuleLibrary(options.module)) {
        std::fprintf(stderr, "levelhost: %s\n", host.Error().c_str());
        return kExitFailure;
    }
    if (!json) {
        std::printf("levelhost: module %s (interface 0x%08X), resources %s\n",
                    options.module.c_str(), kZoGameLogicVersion, options.resources.c_str());
    }
    // Collapsed text is flushed before the error, so stderr output comes after everything already
    // printed.
    if (!host.InitModule()) {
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
    ExitStatus status = kExitOk;
    if (!host.RunScenarioFile(scenario)) {
        printer.Flush();
        std::fflush(stdout);
        std::fprintf(stderr, "levelhost: scenario %s: %s\n", scenario.c_str(), host.Error().c_str());
        status = kExitFailure;
    }
    // The summary is taken after Stop, so events recorded while stopping are counted too.
    host.Stop();
    // The summary line appears only in text mode and after a successful run.
    if (!json && status == kExitOk) printer.Line(stdout, summary.Line(host.PlayerCount()));
    printer.Flush();
    std::fflush(stdout);
    return status;
}

}  // namespace refhost
