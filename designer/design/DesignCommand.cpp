// `levelhost design`: target and pace in, a verified level file out.
#include "designer/design/DesignCommand.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "designer/check/DataCheck.h"
#include "designer/design/DesignFolder.h"
#include "designer/design/DesignReport.h"
#include "designer/shared/CurveComparison.h"
#include "designer/shared/StartModule.h"
#include "refhost/lib/DefaultPaths.h"
#include "refhost/lib/Json.h"

namespace refhost {
namespace {

// Printed for `levelhost design` usage; it lists the value options and the flags RunDesignArgs
// reads.
const char kDesignUsage[] =
    "usage: levelhost design [--module PATH] TARGET.ini --pace PACE.ini --out DIR\n"
    "                        [--resources CURRENT] [--force] [--csv | --json]\n"
    "\n"
    "Makes the level file for the hours a designer wants each level to take:\n"
    "TARGET.ini gives MaxLevel and the hours (a total and a shape, or level by\n"
    "level), PACE.ini how a player earns experience. The costs come from what the\n"
    "module credits for each grant of the pace; DIR/Rule/LevelDefine.ini is\n"
    "written (never over an existing file without --force), DIR gets the game's\n"
    "other files it lacks from CURRENT (or the bundled resources), and the pace is\n"
    "played on DIR: each level's target and played hours, the largest difference,\n"
    "the levels outside their allowance, the findings of check on DIR and, with\n"
    "--resources, the impact summary from CURRENT to DIR. See docs/designers.md.\n";

// The module's curve on `folder` and the pace played there, from one start
// of the module: -1 when done, else the exit status with `error` set.
int CurveAndPace(const std::string& module, const std::string& folder, const PacePlan& plan,
                 LevelCurve& curve, PaceResult& run, std::string& error) {
    // The curve and the pace come from the same started module, so both see the same notes, which
    // are copied into each. Failure to start returns the module's own status; a failed pace
    // returns kExitFailure.
    const StartedModule started = StartModuleOn(module, folder);
    if (!started.Started()) {
        error = started.error;
        return started.status;
    }
    curve = ReadLevelCurve(*started.host->LevelSystem());
    curve.notes = run.notes = started.notes;
    return PlayPace(*started.host, plan, run, error) ? -1 : kExitFailure;
}

// What `check` says of DIR, in its text or JSON form; its status.
ExitStatus CheckWritten(const DesignOptions& o, bool json, std::string& text) {
    char* buffer = nullptr;
    size_t size = 0;
    // open_memstream gathers what check prints into a heap buffer; buffer and size are settled
    // only once the stream is closed, so the text is read after fclose and the buffer freed after
    // that. If the stream cannot be opened, the text stays as it was and the status is a failure.
    FILE* stream = open_memstream(&buffer, &size);
    if (stream == nullptr) return kExitFailure;
    const ExitStatus status = RunDataCheck(o.module, o.out, json, stream);
    std::fclose(stream);
    text.assign(buffer, size);
    std::free(buffer);
    return status;
}

// The impact summary from the live folder to DIR; "" with `error` set
// when the live folder cannot be played.
std::string ImpactOnLive(const DesignOptions& o, const Designed& d, std::string& error) {
    LevelCurve live;
    PaceResult run;
    // Any status of zero or more from CurveAndPace means the live folder could not be played;
    // `error` holds why.
    if (CurveAndPace(o.module, o.resources, d.plan, live, run, error) >= 0) return "";
    // Both runs are passed, so the summary compares the played hours of the live folder and of DIR
    // as well as their curves.
    return FormatImpactSummary(CompareCurves(live, d.curve, &run, &d.run), live, d.curve);
}

std::string JoinedFiles(const std::vector<std::string>& files) {
    std::string text;
    for (const std::string& file : files) text += (text.empty() ? "" : ", ") + file;
    return text;
}

std::string DesignJson(const DesignOptions& o, const Designed& d, const DesignVerdict& verdict,
                       const std::string& checked, const std::string& impact) {
    // Builds one JSON object from the written file, MaxLevel, the copied files, the verdict's
    // members, check and impact.
    std::string text = "{\"file\":" + JsonString(LevelFileIn(o.out)) +
                       ",\"max_level\":" + std::to_string(d.costs.maxLevel) + ",\"copied\":[";
    for (size_t i = 0; i < d.copied.size(); ++i) text += (i == 0 ? "" : ",") + JsonString(d.copied[i]);
    return text + "]," + DesignJsonMembers(verdict) + ",\"check\":" +
           (checked.empty() ? "null" : checked.substr(0, checked.find_last_not_of('\n') + 1)) +
           ",\"impact\":" + (impact.empty() ? "null" : JsonString(impact)) + "}\n";
}

std::string DesignText(const DesignOptions& o, const Designed& d, const DesignVerdict& verdict,
                       const std::string& checked, const std::string& impact) {
    std::string text = "wrote " + LevelFileIn(o.out) + ": MaxLevel " + std::to_string(d.costs.maxLevel) +
                       ", from " + o.target + " and " + o.pace + "\n";
    // The copied line appears only when DIR lacked some game files.
    if (!d.copied.empty()) text += "copied from " + o.base + ": " + JoinedFiles(d.copied) + "\n";
    text += FormatDesignTable(verdict) + "check of " + o.out + ":\n" + checked;
    if (!impact.empty()) text += "impact of " + o.out + " on " + o.resources + ":\n" + impact;
    return text;
}

ExitStatus RunDesignArgs(const CommandArgs& args, const CommandOutput& output) {
    // Each rule is checked in turn and the first one broken ends the command with a usage error
    // before any option is read.
    if (args.plain.size() != 1) return output.UsageError("give exactly one target file");
    if (args.Value("--pace").empty()) return output.UsageError("give the pace file with --pace");
    if (args.Value("--out").empty()) return output.UsageError("give the folder to write with --out");
    if (args.Has("--csv") && args.Has("--json")) return output.UsageError("--csv and --json exclude each other");
    DesignOptions o;
    o.module = args.Module();
    o.target = args.plain[0];
    o.pace = args.Value("--pace");
    o.out = args.Value("--out");
    o.resources = args.Value("--resources");
    // Without --resources, DIR's missing files come from the default resource folder and no impact
    // summary is made.
    o.base = o.resources.empty() ? DefaultResourceFolder() : o.resources;
    o.force = args.Has("--force");
    o.format = args.Has("--json") ? DesignFormat::Json : args.Has("--csv") ? DesignFormat::Csv : DesignFormat::Table;
    return RunDesign(o, output.out, output.err);
}

}  // namespace

// Target or pace file errors, the same folder for --out and --resources, and an existing level
// file without --force all end with kExitUsage before any folder is made.
int DesignCurve(const DesignOptions& o, Designed& d, std::string& error) {
    if (!LoadDesignTarget(o.target, d.target, error) || !LoadPaceFile(o.pace, d.plan, error)) return kExitUsage;
    std::error_code code;
    // With an error_code, equivalent gives false on any filesystem error, so only folders it can
    // compare are refused.
    if (!o.resources.empty() && std::filesystem::equivalent(o.out, o.resources, code)) {
        error = "--out and --resources name the same folder: write the new curve beside the live one";
        return kExitUsage;
    }
    if (!o.force && std::filesystem::exists(LevelFileIn(o.out), code)) {
        error = LevelFileIn(o.out) + " exists: give --force to replace it";
        return kExitUsage;
    }
    MeasuringFolder measuring;
    if (!measuring.Create(o.out, o.base, d.target.maxLevel, error)) return kExitFailure;
    std::vector<PaceCredits> credits;
    {
        // The module is started inside this block so it is released before the costs are walked;
        // grants are measured for the levels 1..maxLevel-1 the pace must play.
        const StartedModule started = StartModuleOn(o.module, measuring.Path());
        if (!started.Started()) {
            error = started.error;
            return kExitFailure;
        }
        if (!MeasurePaceGrants(*started.host, d.plan, d.target.maxLevel - 1, credits, error)) return kExitFailure;
    }
    // A pace that cannot play the target is a usage error; success returns -1 so RunDesign goes on
    // to WriteAndPlay.
    return DesignCosts(d.target, d.plan, credits, d.costs, error) ? -1 : kExitUsage;
}

int WriteAndPlay(const DesignOptions& o, Designed& d, std::string& error) {
    // Missing game files are copied into DIR before the level file is written, and their names
    // kept in `copied` for the report.
    if (!CompleteFolder(o.out, o.base, d.copied, error)) return kExitFailure;
    if (!WriteLevelFile(LevelFileIn(o.out), LevelFileText(d.costs, o.target, o.pace), o.force, error))
        return kExitFailure;
    return CurveAndPace(o.module, o.out, d.plan, d.curve, d.run, error);
}

ExitStatus RunDesign(const DesignOptions& o, FILE* out, FILE* err) {
    Designed d;
    std::string error;
    // Both halves return -1 to go on; the first status of zero or more stops the command with its
    // one error line.
    int status = DesignCurve(o, d, error);
    if (status < 0) status = WriteAndPlay(o, d, error);
    if (status >= 0) {
        std::fprintf(err, "levelhost design: %s\n", error.c_str());
        return static_cast<ExitStatus>(status);
    }
    const DesignVerdict verdict = JudgeDesign(d.costs, d.run);
    std::string checked;
    const bool clean = CheckWritten(o, o.format == DesignFormat::Json, checked) == kExitOk;
    std::string impact;
    // Because of the short-circuit, ImpactOnLive runs only when --resources is given; an empty
    // summary then means the live folder failed.
    const bool compared = o.resources.empty() || !(impact = ImpactOnLive(o, d, error)).empty();
    if (!compared) std::fprintf(err, "levelhost design: no impact on %s: %s\n", o.resources.c_str(), error.c_str());
    if (o.format == DesignFormat::Json) {
        std::fputs(DesignJson(o, d, verdict, checked, impact).c_str(), out);
    } else if (o.format == DesignFormat::Csv) {
        // In CSV form check's findings go to `err`, so `out` holds only the table.
        std::fputs(FormatDesignCsv(verdict).c_str(), out);
        std::fputs(checked.c_str(), err);
    } else {
        std::fputs(DesignText(o, d, verdict, checked, impact).c_str(), out);
    }
    // Success needs every level within its allowance, a clean check and, with --resources, a made
    // comparison.
    return verdict.misses.empty() && clean && compared ? kExitOk : kExitFailure;
}

Command DesignCommand() {
    // The first list names the options that take a value, the second the plain flags.
    return {"design", "the level file that gives each level the hours a target asks for at a pace",
            kDesignUsage,
            {{"--module", "--pace", "--out", "--resources"}, {"--force", "--csv", "--json"}},
            &RunDesignArgs};
}

}  // namespace refhost
