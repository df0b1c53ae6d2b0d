// Summaries of long curves and runs, and the old curve laid over the new.
#include "designer/report/ReportCharts.h"

#include <algorithm>
#include <set>

#include "designer/curve/CurveCommand.h"
#include "designer/pace/PaceReport.h"

namespace refhost {
namespace {

// Every old series gets this one colour in Overlay, so the old lines read as one set whatever
// their own colours were.
constexpr const char* kOldColour = "#9467bd";

// A run of alike levels draws as a straight stretch, so SummarisedCurve keeps only its ends.
bool Alike(const CurveLevel& a, const CurveLevel& b) {
    return a.cost == b.cost && a.stop == b.stop && a.reachable == b.reachable;
}

// Indexes into `from` picked per stretch: the cheapest and the dearest, in
// order, and the first unreachable level (where the grey band starts).
std::vector<size_t> Extremes(const std::vector<CurveLevel>& levels, const std::vector<size_t>& from,
                             size_t most) {
    // At least one stretch, so a `most` of 0 or 1 cannot divide by zero. Example: most 10 gives 5
    // stretches; 23 candidates give width (23+4)/5 = 5, so stretches start at 0, 5, 10, 15 and 20,
    // the last holding 3.
    const size_t stretches = std::max<size_t>(1, most / 2);
    const size_t width = (from.size() + stretches - 1) / stretches;
    std::vector<size_t> picked;
    for (size_t start = 0; start < from.size(); start += width) {
        const size_t end = std::min(from.size(), start + width);
        size_t low = from[start], high = from[start];
        for (size_t k = start; k < end; ++k) {
            if (levels[from[k]].cost < levels[low].cost) low = from[k];
            if (levels[from[k]].cost > levels[high].cost) high = from[k];
        }
        // Ordering by index keeps the pair in level order, whichever of the two is cheaper.
        picked.push_back(std::min(low, high));
        if (low != high) picked.push_back(std::max(low, high));
    }
    // Scans every level, not only `from`, for the step from reachable to unreachable.
    for (size_t i = 1; i < levels.size(); ++i)
        if (levels[i - 1].reachable && !levels[i].reachable) picked.push_back(i);
    picked.push_back(from.front());
    picked.push_back(from.back());
    // The same index can come from a stretch, the boundary and the two ends; sort plus unique
    // leaves each once. The result can still exceed `most` by a few entries.
    std::sort(picked.begin(), picked.end());
    picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
    return picked;
}

std::vector<double> Levels(const std::vector<CurveLevel>& levels) {
    std::vector<double> xs;
    for (const CurveLevel& level : levels) xs.push_back(level.level);
    return xs;
}

std::vector<double> Levels(const std::vector<PaceLevel>& levels) {
    std::vector<double> xs;
    for (const PaceLevel& level : levels) xs.push_back(level.level);
    return xs;
}

// The std::set sorts the levels and drops duplicates, so a level on both curves gives one column.
std::vector<double> Union(const std::vector<double>& a, const std::vector<double>& b) {
    std::set<double> all(a.begin(), a.end());
    all.insert(b.begin(), b.end());
    return {all.begin(), all.end()};
}

// The old chart's lines (not its muted ones) under the new chart's, in one
// colour and without dots, over the x range of both.
void Overlay(chart::Chart& onto, const chart::Chart& old) {
    // Panels are paired by index; panels beyond the shorter chart are left as they are. Each
    // series is copied by value, so `old` is not changed.
    for (size_t i = 0; i < onto.panels.size() && i < old.panels.size(); ++i) {
        std::vector<chart::Series> under;
        for (chart::Series series : old.panels[i].series) {
            if (series.muted) continue;
            series.name = "old: " + series.name;
            series.cssClass = "old-" + series.cssClass;
            series.colour = kOldColour;
            series.dots = false;
            under.push_back(std::move(series));
        }
        auto& lines = onto.panels[i].series;
        lines.insert(lines.begin(), under.begin(), under.end());
    }
    onto.xFrom = std::min(onto.xFrom, old.xFrom);
    onto.xTo = std::max(onto.xTo, old.xTo);
}

}  // namespace

// A curve already at most `most` is returned whole. Otherwise each level that differs from a
// neighbour is kept, as are the first and last: costs 10,10,10,20 keep indexes 0, 2 and 3.
// Extremes thins the result further only when it still exceeds `most`.
LevelCurve SummarisedCurve(const LevelCurve& curve, size_t most) {
    const std::vector<CurveLevel>& levels = curve.levels;
    if (levels.size() <= most) return curve;
    std::vector<size_t> ends;
    for (size_t i = 0; i < levels.size(); ++i)
        if (i == 0 || i + 1 == levels.size() || !Alike(levels[i], levels[i - 1]) ||
            !Alike(levels[i], levels[i + 1]))
            ends.push_back(i);
    if (ends.size() > most) ends = Extremes(levels, ends, most);
    LevelCurve summary = curve;
    summary.levels.clear();
    for (const size_t i : ends) summary.levels.push_back(levels[i]);
    return summary;
}

// Keeps every step-th level, with step = ceil(size/most). For 250 levels and most 100, step is 3
// and indexes 0..249 give 84 levels. For 251 levels, index 250 would be missed, so the last level
// is appended.
PaceResult SummarisedPace(const PaceResult& pace, size_t most) {
    if (pace.levels.size() <= most) return pace;
    PaceResult summary = pace;
    summary.levels.clear();
    const size_t step = (pace.levels.size() + most - 1) / most;
    for (size_t i = 0; i < pace.levels.size(); i += step) summary.levels.push_back(pace.levels[i]);
    if (summary.levels.back().level != pace.levels.back().level) summary.levels.push_back(pace.levels.back());
    return summary;
}

// The columns are the hover targets (data-x); with an old curve they become the union, so levels
// found only on the old curve can be hovered too.
chart::Chart ReportCurveChart(const LevelCurve& drawn, const LevelCurve* oldDrawn, chart::AxisScale scale) {
    chart::Chart result = CurveChart(drawn, scale);
    result.columns = Levels(drawn.levels);
    if (oldDrawn == nullptr) return result;
    Overlay(result, CurveChart(*oldDrawn, scale));
    result.title = "Level curve: MaxLevel " + std::to_string(oldDrawn->maxLevel) + " before, " +
                   std::to_string(drawn.maxLevel) + " now";
    // The bands come from the new curve's chart only; the prefix says so.
    if (!result.bands.empty()) result.subtitle = "The bands mark the new curve. " + result.subtitle;
    result.columns = Union(result.columns, Levels(oldDrawn->levels));
    return result;
}

chart::Chart ReportPaceChart(const PaceResult& drawn, const PaceResult* oldDrawn) {
    chart::Chart result = PaceChart(drawn);
    result.columns = Levels(drawn.levels);
    if (oldDrawn == nullptr) return result;
    Overlay(result, PaceChart(*oldDrawn));
    // Both end texts go into the subtitle, because the bands show only the new run's end.
    result.subtitle = "Now: " + result.subtitle + " Before: " + oldDrawn->EndText() + ".";
    result.columns = Union(result.columns, Levels(oldDrawn->levels));
    return result;
}

}  // namespace refhost
