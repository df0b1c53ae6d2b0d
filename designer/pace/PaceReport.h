// PaceReport: `levelhost pace` and the forms it prints a pace run in: a
// table for people, CSV and one JSON document for tools.
//
// Each form is written as it is made (Write*) or gathered in a string
// (Format*); nothing is kept between calls.
#pragma once

#include <cstdio>
#include <string>

#include "designer/chart/Chart.h"
#include "designer/shared/Command.h"
#include "designer/shared/PaceRun.h"
#include "designer/shared/TableText.h"

namespace refhost {

// Notes, one row per level reached (level, its cost, the hours from the
// level below, the hours from the start), then how the run ended.
void WritePaceTable(const PaceResult& result, ReportOut& out);
std::string FormatPaceTable(const PaceResult& result);
// "level,cost,hours,total_hours" and one line per level reached.
void WritePaceCsv(const PaceResult& result, ReportOut& out);
std::string FormatPaceCsv(const PaceResult& result);
// {"start_level":1,"max_level":60,"levels":[{"level":2,"cost":100,
// "hours":0.0833,"total_hours":0.0833},...],"end":{"reason":"cap",
// "level":60,"hours":412.5,"text":"..."},"grants":1234,"notes":[...]}
void WritePaceJson(const PaceResult& result, ReportOut& out);
std::string FormatPaceJson(const PaceResult& result);
// "cap", "stop", "no-range", "no-progress", "hour-limit", "grant-limit".
const char* PaceEndName(PaceEnd end);

// The chart (Chart.h): hours per level and hours from the start, as two
// panels over the levels; the levels not reached under a grey band, a stop
// of the curve as a red band.
chart::Chart PaceChart(const PaceResult& result);
std::string RenderPaceSvg(const PaceResult& result);

// `levelhost pace [--module PATH] [--resources DIR] PACE.ini [--svg FILE]
// [--csv] [--json]`: its row of the command table. Exit status: 0 done, 1 the
// module failed or the chart could not be written, 2 bad usage, an
// unreadable or wrong pace file, or an unreadable level file.
Command PaceCommand();

}  // namespace refhost
