// CurveCommand: `levelhost curve`, the level curve (designer/shared/
// LevelCurve.h) as a text table, CSV or JSON, and as a chart (Chart.h).
//
// All results are plain values owned by the caller.
#pragma once

#include <cstdio>
#include <string>

#include "designer/chart/Chart.h"
#include "designer/shared/Command.h"
#include "designer/shared/LevelCurve.h"
#include "designer/shared/TableText.h"

namespace refhost {

// One row per level (stops of cost 0 in a row share one row), with the
// notes first. Each form is written as it is made (Write*) or gathered
// in a string (Format*).
void WriteCurveTable(const LevelCurve& curve, ReportOut& out);
std::string FormatCurveTable(const LevelCurve& curve);

// Every level 1..maxLevel (the tail included) as CSV with a header line:
// level, experience (empty for level 1), total from level 1 (empty when
// unreachable), status ("reachable", "stop" or "unreachable").
void WriteCurveCsv(const LevelCurve& curve, ReportOut& out);
std::string FormatCurveCsv(const LevelCurve& curve);
// One JSON document: max_level, notes, and the rows of the CSV as objects
// (null for the empty cells).
void WriteCurveJson(const LevelCurve& curve, ReportOut& out);
std::string FormatCurveJson(const LevelCurve& curve);

// The chart (see Chart.h): the cost per level and the total from level 1 as
// two panels over the levels, on a linear or a logarithmic experience axis;
// stops as red bands, the levels above the first stop under a grey band
// labelled "unreachable from level N", their costs drawn muted. The levels
// may be a summary of the curve (some of its levels, in order).
chart::Chart CurveChart(const LevelCurve& curve, chart::AxisScale scale);
std::string RenderCurveSvg(const LevelCurve& curve,
                           chart::AxisScale scale = chart::AxisScale::Linear);

enum class CurveFormat { Table, Csv, Json };

struct CurveOptions {
    std::string module;     // the module library
    std::string resources;  // the resource directory
    std::string svg;        // where to write the chart; empty: no chart
    CurveFormat format = CurveFormat::Table;
    bool log = false;  // a logarithmic experience axis
};

// `levelhost curve`: prints the curve to `out` in the chosen format and,
// when a chart is asked for, writes it. Every error is one line on `err`,
// before anything is printed: kExitFailure the module failed or the chart
// cannot be written, kExitUsage the level definition file is unreadable.
ExitStatus RunLevelCurve(const CurveOptions& options, FILE* out, FILE* err);

// The row of the command table.
Command CurveCommand();

}  // namespace refhost
