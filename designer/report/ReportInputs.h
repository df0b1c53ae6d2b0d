// ReportInputs: everything `levelhost report` puts on its page, gathered by
// the designer tools: the check's findings, the curve the module answers
// (and the old one, with --compare), the pace runs, the players' outcomes,
// and the files read with their digests.
//
// Plain values owned by the caller.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "designer/check/DataCheck.h"
#include "designer/impact/Impact.h"
#include "designer/impact/ImpactPlayers.h"
#include "designer/impact/PlayersFile.h"
#include "designer/report/FileDigest.h"
#include "designer/shared/LevelCurve.h"
#include "designer/shared/PaceRun.h"

namespace refhost {

struct ReportOptions {
    std::string module;
    std::string resources;
    std::string pace;          // empty: no pace file
    std::string oldResources;  // empty: no comparison
    std::string players;       // empty: no players file
    std::string html;
};

struct ReadFileEntry {
    std::string role;  // "level file", "old level file", "module", ...
    std::string path;
    FileDigest digest;
};

// The check's findings, errors first, at most kMostFindingRows of them; the
// counts are of all.
constexpr size_t kMostFindingRows = 1000;
struct ReportFindings {
    ExitStatus status = kExitOk;
    size_t files = 0;
    size_t errors = 0, warnings = 0, accepted = 0;
    std::vector<DataFinding> rows;
    size_t Total() const { return errors + warnings + accepted; }
};

struct ReportInputs {
    std::vector<ReadFileEntry> files;
    ReportFindings findings;
    LevelCurve curve;
    bool compare = false;
    LevelCurve oldCurve;
    bool withPace = false;
    PaceResult pace, oldPace;
    bool withPlayers = false;
    PlayersFile players;
    PlayersImpact onPlayers;
};

// Reads and runs everything the options name: the check (which starts the
// module for itself), then each folder's module started once (RunOnFolder).
// -1 when all went well, else the exit status (1 the module failed, 2 a
// file is missing or unreadable) with `error` set.
int GatherReport(const ReportOptions& options, ReportInputs& in, std::string& error);

}  // namespace refhost
