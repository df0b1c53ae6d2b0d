// ReportCharts: the charts of a report page, drawn by the chart unit: the
// curve (with the old one overlaid when comparing) on a linear or a log
// axis, and the pace run. A curve or run of millions of levels is drawn as
// a summary of a few thousand; every level drawn gets a hover column.
#pragma once

#include <cstddef>
#include <vector>

#include "designer/chart/Chart.h"
#include "designer/report/ReportInputs.h"

namespace refhost {

// Levels a chart of the page draws at most: more than its 800 pixels of x
// axis can tell apart.
constexpr size_t kMostLevelsDrawn = 1000;

// The levels of `curve` a chart draws: all of them when they are few; else
// each run of alike levels (same cost and state) by its two ends, which
// draws the same lines, and when that is still too many, per stretch of
// levels the cheapest and the dearest.
LevelCurve SummarisedCurve(const LevelCurve& curve, size_t most = kMostLevelsDrawn);
// The levels of a pace run a chart draws: all, or evenly spaced ones and the last.
PaceResult SummarisedPace(const PaceResult& pace, size_t most = kMostLevelsDrawn);

// The curve chart of the page: the new curve, and the old one overlaid
// when comparing. `drawn` and `oldDrawn` are the summaries.
chart::Chart ReportCurveChart(const LevelCurve& drawn, const LevelCurve* oldDrawn, chart::AxisScale scale);
chart::Chart ReportPaceChart(const PaceResult& drawn, const PaceResult* oldDrawn);

}  // namespace refhost
