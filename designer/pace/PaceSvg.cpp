// A pace run as a chart: the hours each level takes and the hours from the
// start, as two panels over the levels, with a band over the levels the
// player does not reach and a red band where the curve stops the player.
#include <algorithm>
#include <string>

#include "designer/chart/Chart.h"
#include "designer/pace/PaceReport.h"
#include "designer/shared/LevelCurve.h"

namespace refhost {
namespace {

using chart::kMostDots;
using chart::kStopColour;
constexpr const char* kLevelColour = chart::kFirstSeriesColour;
constexpr const char* kTotalColour = chart::kSecondSeriesColour;
constexpr const char* kUnreachedColour = chart::kOutOfReachColour;
// Levels drawn past the last level reached when the top is far above it.
constexpr int32_t kUnreachedShown = 10;

chart::Series Line(const char* name, const char* cssClass, const char* colour, bool dots) {
    chart::Series series;
    series.name = name;
    series.cssClass = cssClass;
    series.colour = colour;
    series.dots = dots;
    series.runs.emplace_back();
    return series;
}

// The band over the levels not reached, and the stop that ends a run there.
void EndBands(const PaceResult& result, double xTo, chart::Chart& out) {
    if (result.end == PaceEnd::Cap || result.endLevel >= xTo) return;
    chart::Band unreached;
    unreached.from = result.endLevel + 1;
    unreached.to = xTo;
    unreached.label = "not reached";
    unreached.labelInside = true;
    unreached.cssClass = "unreached";
    unreached.colour = kUnreachedColour;
    unreached.opacity = 0.12;
    unreached.legend = "levels the player does not reach";
    out.bands.push_back(unreached);
    if (result.end != PaceEnd::Stop) return;
    chart::Band stop;
    stop.from = stop.to = result.endLevel + 1;
    stop.label = std::to_string(result.endLevel + 1);
    stop.cssClass = "stop";
    stop.colour = kStopColour;
    stop.legend = "the curve stops the player below this level";
    out.bands.push_back(stop);
}

}  // namespace

chart::Chart PaceChart(const PaceResult& result) {
    chart::Chart out;
    out.title = "Pace: hours of play per level, from level " + std::to_string(result.startLevel);
    out.subtitle = result.EndText() + ".";
    out.xTitle = "level";
    out.xFrom = result.startLevel;
    const int32_t top = std::max(result.maxLevel, result.endLevel);
    const bool far = top - result.endLevel > kUnreachedShown;
    out.xTo = std::max<double>(result.startLevel + 1, far ? result.endLevel + kUnreachedShown : top);
    if (far) out.subtitle += " Levels above " + std::to_string(result.endLevel + kUnreachedShown) + " not drawn.";
    EndBands(result, out.xTo, out);

    const bool dots = result.levels.size() <= kMostDots;
    chart::Series each = Line("hours from the level below", "series-hours", kLevelColour, dots);
    chart::Series total = Line("hours from the start", "series-total-hours", kTotalColour, dots);
    for (const PaceLevel& level : result.levels) {
        each.runs.back().push_back({double(level.level), level.hours});
        total.runs.back().push_back({double(level.level), level.totalHours});
    }
    chart::Panel perLevel;
    perLevel.cssClass = "panel-hours";
    perLevel.yTitle = "hours to reach the level";
    perLevel.series.push_back(each);
    chart::Panel cumulative;
    cumulative.cssClass = "panel-total-hours";
    cumulative.yTitle = "hours from the start";
    cumulative.series.push_back(total);
    out.panels = {perLevel, cumulative};
    return out;
}

std::string RenderPaceSvg(const PaceResult& result) { return chart::RenderSvg(PaceChart(result)); }

}  // namespace refhost
