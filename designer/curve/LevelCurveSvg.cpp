// The level curve as a chart: the cost per level and the total from level 1
// as two panels over the levels, red bands where players stop, a grey band
// over the levels nobody reaches, whose costs are drawn muted.
#include <algorithm>
#include <string>
#include <vector>

#include "designer/chart/Chart.h"
#include "designer/curve/CurveCommand.h"

namespace refhost {
namespace {

using chart::Point;

using chart::kMostDots;
using chart::kStopColour;
constexpr const char* kCostColour = chart::kFirstSeriesColour;
constexpr const char* kTotalColour = chart::kSecondSeriesColour;
constexpr const char* kUnreachableColour = chart::kOutOfReachColour;
// With more stop runs than this, no stop band gets a label, only its colour.
constexpr size_t kMostStopLabels = 12;

// Runs of consecutive levels that are stops.
std::vector<std::pair<int32_t, int32_t>> StopRuns(const LevelCurve& curve) {
    // A stop joins the last run only when its level is exactly one past that run's end. Stops at
    // 5, 6, 7 and 10 give (5,7) and (10,10); in a summary, a gap between listed stops also splits
    // the run.
    std::vector<std::pair<int32_t, int32_t>> runs;
    for (const CurveLevel& entry : curve.levels) {
        if (!entry.stop) continue;
        if (!runs.empty() && runs.back().second + 1 == entry.level)
            runs.back().second = entry.level;
        else
            runs.emplace_back(entry.level, entry.level);
    }
    return runs;
}

// The highest level listed: levels.size() unless the levels are a summary.
int32_t LastLevel(const LevelCurve& curve) { return curve.levels.empty() ? 0 : curve.levels.back().level; }

std::vector<chart::Band> Bands(const LevelCurve& curve) {
    std::vector<chart::Band> bands;
    const auto runs = StopRuns(curve);
    // The grey band spans from the first stop to the highest listed level, and only when that stop
    // lies below it. A first stop at 40 with 60 listed gives the band 40..60 "unreachable from
    // level 40"; a lone stop at the top level gives no grey band.
    if (!runs.empty() && runs.front().first < LastLevel(curve)) {
        chart::Band unreachable;
        unreachable.from = runs.front().first;
        unreachable.to = LastLevel(curve);
        unreachable.label = "unreachable from level " + std::to_string(runs.front().first);
        unreachable.labelInside = true;
        unreachable.cssClass = "unreachable";
        unreachable.colour = kUnreachableColour;
        unreachable.opacity = 0.12;
        unreachable.legend = "levels nobody reaches";
        bands.push_back(unreachable);
    }
    bool first = true;
    for (const auto& [from, to] : runs) {
        chart::Band stop;
        stop.from = from;
        stop.to = to;
        // Stop labels are all or none, decided by the number of runs.
        if (runs.size() <= kMostStopLabels) stop.label = LevelRange(from, to);
        stop.cssClass = "stop";
        stop.colour = kStopColour;
        // Only the first stop band carries the legend text, so the legend names stops once.
        if (first) stop.legend = "players stop here (no entry, 0 or less)";
        first = false;
        bands.push_back(stop);
    }
    return bands;
}

// The costs of levels 2.., broken at every stop: reachable ones in one
// series, unreachable ones (muted) in another.
void CostSeries(const LevelCurve& curve, chart::Series& reachable, chart::Series& unreachable) {
    // `run` points at the run being extended. It is reset at level 1 and at every stop so the line
    // breaks there, and a change of reachability opens a new run in the other series. Levels 2..5
    // reachable, 6 a stop and 7..9 unreachable give one reachable run 2..5 and one muted run 7..9.
    std::vector<Point>* run = nullptr;
    bool runReachable = true;
    for (const CurveLevel& entry : curve.levels) {
        if (entry.level < 2 || entry.stop) {
            run = nullptr;
            continue;
        }
        chart::Series& series = entry.reachable ? reachable : unreachable;
        if (run == nullptr || runReachable != entry.reachable) {
            series.runs.emplace_back();
            run = &series.runs.back();
            runReachable = entry.reachable;
        }
        run->push_back({double(entry.level), double(entry.cost)});
    }
}

chart::Series NamedSeries(const char* name, const char* cssClass, const char* colour) {
    chart::Series series;
    series.name = name;
    series.cssClass = cssClass;
    series.colour = colour;
    return series;
}

std::string Subtitle(const LevelCurve& curve) {
    std::string subtitle;
    if (curve.levels.empty()) subtitle = "No levels to draw: MaxLevel is below 1.";
    // A cut tail replaces the empty-curve message; each note is then added after a space.
    if (curve.unlistedFrom > 0)
        subtitle = "No entry from level " + std::to_string(curve.unlistedFrom) +
                   " to MaxLevel (not drawn).";
    for (const std::string& note : curve.notes) subtitle += " " + note;
    return subtitle;
}

}  // namespace

chart::Chart CurveChart(const LevelCurve& curve, chart::AxisScale scale) {
    chart::Chart result;
    result.title = "Level curve: MaxLevel " + std::to_string(curve.maxLevel);
    result.subtitle = Subtitle(curve);
    result.xTitle = "level";
    // The axis ends at least at level 2, so an empty or one-level curve still has a width.
    result.xTo = std::max<double>(2, LastLevel(curve));
    result.bands = Bands(curve);

    chart::Panel cost;
    cost.cssClass = "panel-cost";
    cost.yTitle = "experience to reach the level";
    cost.yScale = scale;
    chart::Series reachable = NamedSeries("experience to reach the level", "series-cost", kCostColour);
    chart::Series unreachable =
        NamedSeries("cost of a level nobody reaches", "series-cost-unreachable", kCostColour);
    unreachable.muted = true;
    // Both cost series show dots or neither, decided by how many levels are drawn.
    reachable.dots = unreachable.dots = curve.levels.size() <= kMostDots;
    CostSeries(curve, reachable, unreachable);
    cost.series.push_back(reachable);
    // The muted series is added only when some unreachable cost was drawn, so a fully reachable
    // curve has a single cost series.
    if (!unreachable.runs.empty()) cost.series.push_back(unreachable);

    chart::Panel total;
    total.cssClass = "panel-total";
    total.yTitle = "total experience from level 1";
    total.yScale = scale;
    chart::Series sum = NamedSeries("total from level 1", "series-total", kTotalColour);
    // Totals form one unbroken run over the reachable levels; stops do not split it. With no
    // reachable level the series goes in with no runs.
    std::vector<Point> points;
    for (const CurveLevel& entry : curve.levels)
        if (entry.reachable) points.push_back({double(entry.level), double(entry.total)});
    if (!points.empty()) sum.runs.push_back(points);
    total.series.push_back(sum);

    // The cost panel comes first and the total panel second.
    result.panels = {cost, total};
    return result;
}

std::string RenderCurveSvg(const LevelCurve& curve, chart::AxisScale scale) {
    return chart::RenderSvg(CurveChart(curve, scale));
}

}  // namespace refhost
