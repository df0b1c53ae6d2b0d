// DesignCommand: `levelhost design`, the inverse of `pace`: from the hours a
// designer wants each level to take to the level file that gives them,
// written safely and then checked by playing it.
//
//     levelhost design [--module PATH] TARGET.ini --pace PACE.ini --out DIR
//                      [--resources CURRENT] [--force] [--csv | --json]
//
// The command measures what one grant of each kind brings a player through
// the module (MeasurePaceGrants), walks the pace's grants to the costs
// (DesignCosts), writes DIR/Rule/LevelDefine.ini (and the game's other files
// DIR lacks, from CURRENT or the bundled resources), plays the pace on DIR
// and holds each level against its target (DesignReport), runs `check` on
// DIR and, with --resources, ends with the impact summary from CURRENT to
// DIR.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "designer/design/DesignCosts.h"
#include "designer/design/DesignTarget.h"
#include "designer/shared/Command.h"
#include "designer/shared/LevelCurve.h"
#include "designer/shared/PaceRun.h"

namespace refhost {

enum class DesignFormat { Table, Csv, Json };

struct DesignOptions {
    std::string module;     // the module library
    std::string target;     // the target file
    std::string pace;       // the pace file
    std::string out;        // the resource folder to write into
    std::string resources;  // the live folder to compare with; "" for none
    std::string base;       // where DIR's missing game files come from
    bool force = false;     // replace an existing level file
    DesignFormat format = DesignFormat::Table;
};

// What the command reads, finds and plays.
struct Designed {
    DesignTarget target;
    PacePlan plan;
    DesignedCurve costs;
    std::vector<std::string> copied;  // game files copied into DIR
    LevelCurve curve;                 // the module's curve on DIR
    PaceResult run;                   // the pace played on DIR
};

// Its two halves. DesignCurve reads the files, measures the grants in a
// measuring folder and finds the costs; WriteAndPlay writes DIR and plays
// the pace there. Each gives -1 when done, else the exit status with
// `error` set.
int DesignCurve(const DesignOptions& options, Designed& designed, std::string& error);
int WriteAndPlay(const DesignOptions& options, Designed& designed, std::string& error);

// Writes and plays, checks DIR and compares it with the live folder, and
// prints. Exit status: 0 written, every level within its allowance and no
// check error; 1 a level misses, `check` finds an error, the live folder
// cannot be compared, or the module or a write failed; 2 a wrong target or
// pace file, a target the pace cannot play, or a level file that exists
// without `force`.
ExitStatus RunDesign(const DesignOptions& options, FILE* out, FILE* err);

// `levelhost design`: its row of the command table.
Command DesignCommand();

}  // namespace refhost
