// `levelhost design`: target and pace in, a verified level file out.
#include "designer/design/DesignCommand.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "designer/design/DesignFolder.h"
#include "designer/design/DesignReport.h"
#include "refhost/lib/CommandArgs.h"
#include "refhost/lib/DataCheck.h"
#include "refhost/lib/DefaultPaths.h"
#include "refhost/lib/Host.h"
#include "refhost/lib/Impact.h"
#include "refhost/lib/Json.h"

namespace refhost {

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
    "the levels more than one grant off, the findings of check on DIR and, with\n"
    "--resources, the impact summary from CURRENT to DIR. See docs/designers.md.\n";

int DesignCurve(const DesignOptions& o, Designed& d, std::string& error) {
    if (!LoadDesignTarget(o.target, d.target, error) || !LoadPaceFile(o.pace, d.plan, error)) return kExitUsage;
    std::error_code code;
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
        Host host(measuring.Path());
        if (!host.LoadModuleLibrary(o.module) || !host.Start()) {
            error = host.Error();
            return kExitFailure;
        }
        if (!MeasurePaceGrants(host, d.plan, d.target.maxLevel - 1, credits, error)) return kExitFailure;
    }
    if (!DesignCosts(d.target, d.plan, credits, d.curve, error)) return kExitUsage;
    return -1;
}

int WriteAndPlay(const DesignOptions& o, Designed& d, std::string& error) {
    if (!CompleteFolder(o.out, o.base, d.copied, error)) return kExitFailure;
    if (!WriteLevelFile(LevelFileIn(o.out), LevelFileText(d.curve, o.target, o.pace), o.force, error))
        return kExitFailure;
    if (!SimulatePace(o.module, o.out, d.plan, d.run, error)) return kExitFailure;
    return -1;
}

namespace {

// What `check` says of DIR, in its own text or JSON form; its status.
int CheckWritten(const DesignOptions& o, bool json, std::string& text) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    if (stream == nullptr) return kCheckFindings;
    const int status = RunDataCheck(o.module, o.out, json, stream);
    std::fclose(stream);
    text.assign(buffer, size);
    std::free(buffer);
    return status;
}

// The impact summary from the live folder to DIR; "" with `error` set
// when the live folder cannot be played.
std::string ImpactOnLive(const DesignOptions& o, const Designed& d, std::string& error) {
    LevelCurve before, after;
    PaceResult live;
    if (LoadLevelCurve(o.module, o.resources, before, error) != CurveLoad::Loaded ||
        LoadLevelCurve(o.module, o.out, after, error) != CurveLoad::Loaded ||
        !SimulatePace(o.module, o.resources, d.plan, live, error))
        return "";
    return FormatImpactSummary(CompareCurves(before, after, &live, &d.run), before, after);
}

std::string JoinedFiles(const std::vector<std::string>& files) {
    std::string text;
    for (const std::string& file : files) text += (text.empty() ? "" : ", ") + file;
    return text;
}

}  // namespace

int RunDesign(const DesignOptions& o, FILE* out, FILE* err) {
    Designed d;
    std::string error;
    int status = DesignCurve(o, d, error);
    if (status < 0) status = WriteAndPlay(o, d, error);
    if (status >= 0) {
        std::fprintf(err, "levelhost design: %s\n", error.c_str());
        return status;
    }
    const DesignVerdict verdict = JudgeDesign(d.curve, d.run);
    const bool json = o.format == DesignFormat::Json;
    std::string checked;
    const bool clean = CheckWritten(o, json, checked) == kCheckClean;
    std::string impact;
    const bool compared = o.resources.empty() || !(impact = ImpactOnLive(o, d, error)).empty();
    if (!compared) std::fprintf(err, "levelhost design: no impact on %s: %s\n", o.resources.c_str(), error.c_str());
    const std::string file = LevelFileIn(o.out);
    if (json) {
        std::string text = "{\"file\":" + JsonString(file) + ",\"max_level\":" + std::to_string(d.curve.maxLevel) +
                           ",\"copied\":[";
        for (size_t i = 0; i < d.copied.size(); ++i) text += (i == 0 ? "" : ",") + JsonString(d.copied[i]);
        text += "]," + DesignJsonMembers(verdict) + ",\"check\":" +
                (checked.empty() ? "null" : checked.substr(0, checked.find_last_not_of('\n') + 1)) +
                ",\"impact\":" + (impact.empty() ? "null" : JsonString(impact)) + "}\n";
        std::fputs(text.c_str(), out);
    } else if (o.format == DesignFormat::Csv) {
        std::fputs(FormatDesignCsv(verdict).c_str(), out);
        std::fputs(checked.c_str(), err);
    } else {
        std::string text = "wrote " + file + ": MaxLevel " + std::to_string(d.curve.maxLevel) + ", from " +
                           o.target + " and " + o.pace + "\n";
        if (!d.copied.empty()) text += "copied from " + o.base + ": " + JoinedFiles(d.copied) + "\n";
        text += FormatDesignTable(verdict) + "check of " + o.out + ":\n" + checked;
        if (!impact.empty()) text += "impact of " + o.out + " on " + o.resources + ":\n" + impact;
        std::fputs(text.c_str(), out);
    }
    return verdict.misses.empty() && clean && compared ? kExitOk : kExitFailure;
}

int RunDesignCommand(int argc, char** argv, FILE* out, FILE* err) {
    CommandArgs args;
    std::string error;
    const bool parsed = ParseCommandArgs(argc, argv, {"--module", "--pace", "--out", "--resources"},
                                         {"--force", "--csv", "--json"}, args, error);
    if (parsed && !args.Has("--help")) {
        error = args.plain.size() != 1          ? "give exactly one target file"
                : args.Value("--pace").empty()  ? "give the pace file with --pace"
                : args.Value("--out").empty()   ? "give the folder to write with --out"
                : args.Has("--csv") && args.Has("--json") ? "--csv and --json exclude each other"
                                                         : "";
    }
    if (!error.empty()) {
        std::fprintf(err, "levelhost design: %s\n%s", error.c_str(), kDesignUsage);
        return kExitUsage;
    }
    if (args.Has("--help")) {
        std::fputs(kDesignUsage, out);
        return kExitOk;
    }
    DesignOptions o;
    o.module = args.Value("--module", DefaultModulePath());
    o.target = args.plain[0];
    o.pace = args.Value("--pace");
    o.out = args.Value("--out");
    o.resources = args.Value("--resources");
    o.base = o.resources.empty() ? DefaultResourceFolder() : o.resources;
    o.force = args.Has("--force");
    o.format = args.Has("--json") ? DesignFormat::Json : args.Has("--csv") ? DesignFormat::Csv : DesignFormat::Table;
    return RunDesign(o, out, err);
}

}  // namespace refhost
