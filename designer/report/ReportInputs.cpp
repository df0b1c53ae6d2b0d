// Gathering a report: the same readers and runs as check, curve, pace and
// impact, one after the other.
#include "designer/report/ReportInputs.h"

#include <algorithm>

#include "designer/shared/PaceFile.h"
#include "module/LevelDefineFile.h"
#include "module/LevelScripts.h"
#include "module/LevelVocabulary.h"
#include "platform/Files.h"

namespace refhost {
namespace {

// A file under `resources` given as the module writes it ('\' between folders).
std::string OnDisk(const std::string& resources, const char* relative) {
    // The folder gets a trailing slash before the relative name is joined, and NativePath turns
    // the joined path into the platform's form.
    return platform::NativePath((platform::WithTrailingSlash(resources) + relative).c_str());
}

// A negative digest size means the file could not be read. A file marked `always` is listed anyway
// so the page can show it as unreadable, while an optional one is left out.
void AddFile(ReportInputs& in, const std::string& role, const std::string& path, bool always) {
    FileDigest digest = DigestFile(path);
    if (digest.size < 0 && !always) return;
    in.files.push_back({role, path, std::move(digest)});
}

// The data files of a resource folder that the tools read; scripts and
// the accept file only when they are there.
void AddFolderFiles(ReportInputs& in, const std::string& resources, const std::string& prefix) {
    // The level file and the schema are listed even when unreadable, and `prefix` tells the old
    // folder's files apart from the new ones.
    AddFile(in, prefix + "level file", OnDisk(resources, level_define::kFile), true);
    AddFile(in, prefix + "schema", OnDisk(resources, level_vocabulary::kSchemaFile), true);
    AddFile(in, prefix + "level-up script", OnDisk(resources, level_scripts::kLevelUpFile), false);
    AddFile(in, prefix + "AFK script", OnDisk(resources, level_scripts::kAfkFile), false);
    AddFile(in, prefix + "accepted findings", OnDisk(resources, kAcceptFile), false);
}

// Errors before warnings, at most kMostFindingRows rows; every finding counted.
ReportFindings CheckFindings(const ReportOptions& options) {
    ReportFindings findings;
    std::vector<DataFinding> errors, warnings;
    // Called once per finding. Accepted ones are counted apart from errors and warnings but are
    // still kept as rows, and each severity keeps at most kMostFindingRows of them.
    const auto keep = [&](const DataFinding& finding) {
        if (finding.accepted)
            ++findings.accepted;
        else
            ++(finding.severity == Severity::Error ? findings.errors : findings.warnings);
        auto& kept = finding.severity == Severity::Error ? errors : warnings;
        if (kept.size() < kMostFindingRows) kept.push_back(finding);
    };
    findings.status = CheckResources(options.module, options.resources, keep, findings.files);
    findings.rows = std::move(errors);
    // The errors list never exceeds kMostFindingRows, so `room` cannot wrap. With 300 errors and
    // 900 warnings, room is 700, and 700 warnings follow the errors.
    const size_t room = kMostFindingRows - findings.rows.size();
    findings.rows.insert(findings.rows.end(), warnings.begin(),
                         warnings.begin() + static_cast<std::ptrdiff_t>(std::min(room, warnings.size())));
    return findings;
}

}  // namespace

int GatherReport(const ReportOptions& options, ReportInputs& in, std::string& error) {
    AddFile(in, "module", options.module, true);
    AddFolderFiles(in, options.resources, "");
    in.compare = !options.oldResources.empty();
    if (in.compare) AddFolderFiles(in, options.oldResources, "old ");
    PacePlan plan;
    in.withPace = !options.pace.empty();
    if (in.withPace) {
        // A pace file that does not load stops the gathering with the usage status before any
        // module is run.
        if (!LoadPaceFile(options.pace, plan, error)) return kExitUsage;
        AddFile(in, "pace file", options.pace, true);
    }
    in.withPlayers = !options.players.empty();
    if (in.withPlayers) {
        if (!ReadPlayersFile(options.players, in.players, error)) return kExitUsage;
        AddFile(in, "players file", options.players, true);
    }
    const PacePlan* pace = in.withPace ? &plan : nullptr;
    RunPlayersOnHost players;
    // Only the new folder's run gets the players callback, which writes the outcomes into
    // `in.onPlayers`.
    if (in.withPlayers)
        players = [&in](Host& host, std::string& failure) {
            return RunPlayersOn(host, in.players.players, in.onPlayers, failure);
        };
    int status = RunOnFolder(options.module, options.resources, pace, players, in.curve, in.pace, error);
    // The old folder is run with the same pace plan but no players, and only when the new folder's
    // run succeeded.
    if (status < 0 && in.compare)
        status = RunOnFolder(options.module, options.oldResources, pace, {}, in.oldCurve, in.oldPace, error);
    if (status >= 0) return status;
    // The check runs last and only after every run succeeded, so a failed run returns with no
    // findings gathered.
    in.findings = CheckFindings(options);
    return -1;
}

}  // namespace refhost
