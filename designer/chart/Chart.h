// Chart: the charts of the designer tools as plain SVG composed by hand (no
// plotting library), under one set of rules:
// - one value axis per panel: two quantities are two panels stacked over the
//   one x axis, never two scales on one plot;
// - a value axis is linear (from 0) or logarithmic (decades; values of 0 or
//   less cannot be placed there and break the line);
// - bands mark ranges of x across every panel (players stop here, levels
//   nobody reaches), each labelled;
// - a series is drawn as runs of points: a break between runs is a place
//   where the quantity does not exist; a run of one point is a dot. A muted
//   series (dashed, grey) shows values that hold but do not matter, such as
//   the cost of a level nobody reaches.
// The output is well-formed XML, ASCII only, and does not depend on the
// process locale. Chart values are plain data owned by the caller.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace refhost::chart {

// The designer charts' palette, shared so every chart reads alike.
constexpr const char* kFirstSeriesColour = "#1f77b4";   // cost per level, hours per level
constexpr const char* kSecondSeriesColour = "#e6550d";  // totals
constexpr const char* kStopColour = "#d62728";
constexpr const char* kOutOfReachColour = "#777777";
// Above this many levels the dots on a line would merge into a bar.
constexpr size_t kMostDots = 120;

enum class AxisScale { Linear, Log };

struct Point {
    double x = 0;
    double y = 0;
};

struct Series {
    std::string name;      // the legend text; empty: not in the legend
    std::string cssClass;  // class of the group and its lines ("series-cost")
    std::string colour;    // "#1f77b4"
    bool muted = false;    // drawn dashed and thin
    bool dots = false;     // a dot on every point, not only on lone ones
    std::vector<std::vector<Point>> runs;
};

struct Band {
    double from = 0;  // x range, inclusive; drawn half a unit beyond each end
    double to = 0;
    std::string label;     // above the first panel ("4", "6..7"), or inside
    bool labelInside = false;  // at the top inside the band (long ranges)
    std::string cssClass;  // "stop", "unreachable"
    std::string colour;
    double opacity = 0.18;
    std::string legend;  // the legend text; empty: not in the legend
};

struct Panel {
    std::string cssClass;  // "panel-cost"
    std::string yTitle;    // the value axis, beside it
    AxisScale yScale = AxisScale::Linear;
    std::vector<Series> series;
};

struct Chart {
    std::string title;
    std::string subtitle;  // under the title; may be empty
    std::string xTitle;    // under the last panel
    double xFrom = 1;      // the x range shown; integers are labelled
    double xTo = 2;
    std::vector<Panel> panels;  // top to bottom
    std::vector<Band> bands;
    int width = 960;
    int panelHeight = 230;
    // x values that each get a transparent column over every panel, from
    // halfway to the one before to halfway to the one after: a page's
    // hover targets (class "column", data-x).
    std::vector<double> columns;
};

// The document. Elements carry classes for tools and tests: "panel <class>",
// "axis axis-x", "axis axis-y" (with "axis-log" on a logarithmic one),
// "axis-title", "series <class>", polylines and dots of the series' class,
// rects of the band's class, "band-label", "legend", "columns".
std::string RenderSvg(const Chart& chart);

// The height RenderSvg gives `chart` (to size a screenshot).
int ChartHeight(const Chart& chart);

// 0.25, 950, 12k, 250k, 1.5M, 2.1G: tick labels.
std::string CompactNumber(double value);

// A chart's output file. Opened before a command prints anything, so that a
// path that cannot be written is the command's only output; written last.
// On failure errno says why.
class ChartFile {
public:
    // Opens path for writing; an empty path opens nothing and succeeds.
    bool Open(const std::string& path);
    bool IsOpen() const { return file_ != nullptr; }
    const std::string& Path() const { return path_; }
    // Writes svg and closes the file; false when a write or the close failed.
    bool WriteAndClose(const std::string& svg);

private:
    std::string path_;
    std::unique_ptr<FILE, int (*)(FILE*)> file_{nullptr, &std::fclose};
};

// "levelhost COMMAND: cannot write PATH: reason" on err, from errno.
void ReportCannotWrite(const char* command, const std::string& path, FILE* err);

}  // namespace refhost::chart
