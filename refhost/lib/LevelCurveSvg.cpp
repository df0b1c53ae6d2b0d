// The level curve as an SVG chart, composed as text: a frame of two value
// axes around the levels, red bands where players stop, the cost per level
// (left axis) and the total from level 1 (right axis), a legend.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "refhost/lib/LevelCurve.h"

namespace refhost {
namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 600;
// The plot area spans x 100..850 and y 100..520. The left margin holds the cost labels, the right
// margin the total labels, and the band above holds the title, subtitle, legend and stop labels.
constexpr double kLeft = 100;
constexpr double kRight = 850;
constexpr double kTop = 100;
constexpr double kBottom = 520;
constexpr const char* kCostColour = "#1f77b4";
constexpr const char* kTotalColour = "#e6550d";
constexpr const char* kStopColour = "#d62728";
// Above this many levels the dots on the cost line would merge into a bar.
constexpr size_t kMostDots = 120;
// With more runs of stops than this, the bands are still drawn but left unlabelled, so the labels
// cannot pile up above the plot.
constexpr size_t kMostStopLabels = 12;

// Coordinates with one decimal, whatever locale the process runs in.
std::string Fixed(double value) {
    // The value is rounded to tenths with lround, which rounds halves away from zero, and the
    // digits are built by integer arithmetic. For example, 12.34 gives 123, which becomes "12.3".
    // The sign comes from the rounded tenths, so -0.56 gives "-0.6" and -0.04 gives "0.0".
    const long tenths = std::lround(value * 10);
    const long whole = std::labs(tenths) / 10;
    return (tenths < 0 ? "-" : "") + std::to_string(whole) + "." + std::to_string(std::labs(tenths) % 10);
}

// ASCII text for an SVG text node or attribute.
std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        // Control bytes and every byte outside 7-bit ASCII, including each byte of a UTF-8
        // sequence, become '?'. The apostrophe passes through because attributes here are
        // double-quoted.
        default: out += (c >= 0x20 && c < 0x7F) ? c : '?';
        }
    }
    return out;
}

// 1, 2 or 5 times a power of ten, so that about `ticks` steps span `range`.
double NiceStep(double range, int ticks) {
    // For a range of 1234 with 5 ticks, raw is 246.8, magnitude is 100 and norm is 2.468, so the
    // step is 500. Ranges below 1 are raised to 1: 5 ticks then give a step of 0.2.
    const double raw = std::max(range, 1.0) / ticks;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double norm = raw / magnitude;
    return (norm <= 1 ? 1 : norm <= 2 ? 2 : norm <= 5 ? 5 : 10) * magnitude;
}

// 950, 12k, 250k, 1.5M, 2.1G.
std::string Compact(double value) {
    static const struct { double size; const char* suffix; } kUnits[] = {
        {1e9, "G"}, {1e6, "M"}, {1e4, "k"}};
    for (const auto& unit : kUnits) {
        if (value < unit.size) continue;
        const double scale = unit.size == 1e4 ? 1e3 : unit.size;
        const long tenths = std::lround(value / scale * 10);
        std::string text = std::to_string(tenths / 10);
        // The decimal digit is shown only when it is nonzero, so 1.5e6 gives "1.5M" and 2e6 gives
        // "2M".
        if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
        return text + unit.suffix;
    }
    return std::to_string(std::lround(value));
}

struct Scale {
    double top;   // the value at the top of the plot
    double step;  // between ticks
};

Scale ValueScale(double largest) {
    const double step = NiceStep(largest, 5);
    // The top is the first multiple of the step at or above the largest value, and never less than
    // one step. A largest value of 1234 gives step 500 and top 1500.
    return {std::max(step, std::ceil(largest / step) * step), step};
}

class CurveChart {
public:
    explicit CurveChart(const LevelCurve& curve) : curve_(curve) {
        // lastLevel_ is at least 2, so the divisor in X is never zero, even for a curve with one
        // level or none.
        lastLevel_ = std::max<int32_t>(2, static_cast<int32_t>(curve.levels.size()));
        // Both maxima start at 1, so an empty or all-stop curve still gets a scale with a nonzero
        // top. Stops are left out of the cost maximum because their costs are 0 or negative and
        // never drawn.
        double largestCost = 1;
        double largestTotal = 1;
        for (const CurveLevel& entry : curve.levels) {
            if (!entry.stop) largestCost = std::max(largestCost, double(entry.cost));
            if (entry.reachable) largestTotal = std::max(largestTotal, double(entry.total));
        }
        cost_ = ValueScale(largestCost);
        total_ = ValueScale(largestTotal);
    }

    std::string Render() {
        // Assigning to svg_ rather than appending starts a fresh document on each call. The
        // drawing steps that follow append in painting order: bands first, so axes and lines lie
        // on top of them.
        svg_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kWidth) +
               "\" height=\"" + std::to_string(kHeight) + "\" viewBox=\"0 0 " +
               std::to_string(kWidth) + " " + std::to_string(kHeight) +
               "\" font-family=\"sans-serif\" font-size=\"12\">\n"
               "<title>Level curve</title>\n"
               "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
        Titles();
        Stops();
        ValueAxes();
        LevelAxis();
        CostSeries();
        TotalSeries();
        Legend();
        svg_ += "</svg>\n";
        return svg_;
    }

private:
    double X(double level) const {
        // Level 1 maps to kLeft and lastLevel_ maps to kRight. With lastLevel_ 11, each level is
        // 75 px wide, so level 4 sits at x 325.
        return kLeft + (level - 1) * (kRight - kLeft) / (lastLevel_ - 1);
    }
    static double Y(double value, const Scale& scale) {
        // A value of 0 maps to kBottom and scale.top maps to kTop. ValueScale keeps every drawn
        // value at or below the top, so no point leaves the plot.
        return kBottom - value / scale.top * (kBottom - kTop);
    }

    void Line(double x1, double y1, double x2, double y2, const std::string& attributes) {
        svg_ += "<line x1=\"" + Fixed(x1) + "\" y1=\"" + Fixed(y1) + "\" x2=\"" + Fixed(x2) +
                "\" y2=\"" + Fixed(y2) + "\" " + attributes + "/>\n";
    }
    void Text(double x, double y, const std::string& text, const std::string& attributes) {
        svg_ += "<text x=\"" + Fixed(x) + "\" y=\"" + Fixed(y) + "\" " + attributes + ">" +
                Escaped(text) + "</text>\n";
    }

    void Titles() {
        Text(kLeft, 36, "Level curve: MaxLevel " + std::to_string(curve_.maxLevel),
             "class=\"title\" font-size=\"18\" font-weight=\"bold\"");
        std::string subtitle;
        if (curve_.levels.empty()) subtitle = "No levels to draw: MaxLevel is below 1.";
        // A subtitle about the unlisted tail replaces the empty-curve message. The module's notes
        // are appended after either message.
        if (curve_.unlistedFrom > 0)
            subtitle = "No entry from level " + std::to_string(curve_.unlistedFrom) +
                       " to MaxLevel (not drawn).";
        for (const std::string& note : curve_.notes) subtitle += " " + note;
        if (!subtitle.empty()) Text(kLeft, 56, subtitle, "class=\"subtitle\" fill=\"#555\"");
    }

    // One band per run of stops, labelled while there are few.
    void Stops() {
        std::vector<std::pair<int32_t, int32_t>> runs;
        for (const CurveLevel& entry : curve_.levels) {
            if (!entry.stop) continue;
            // Stop levels are grouped into runs of consecutive levels, because `levels` is in
            // ascending order. For example, stops at 4, 5 and 9 give the runs 4..5 and 9..9.
            if (!runs.empty() && runs.back().second + 1 == entry.level)
                runs.back().second = entry.level;
            else
                runs.emplace_back(entry.level, entry.level);
        }
        svg_ += "<g class=\"stops\">\n";
        for (const auto& [from, to] : runs) {
            // A band reaches half a level beyond each end of its run, is clamped to the plot and
            // is kept at least 2 px wide. With 75 px per level, a stop at 4 spans x 287.5 to
            // 362.5.
            const double left = std::max(kLeft, X(from - 0.5));
            const double right = std::max(left + 2, std::min(kRight, X(to + 0.5)));
            svg_ += "<rect class=\"stop\" x=\"" + Fixed(left) + "\" y=\"" + Fixed(kTop) +
                    "\" width=\"" + Fixed(right - left) + "\" height=\"" + Fixed(kBottom - kTop) +
                    "\" fill=\"" + kStopColour + "\" fill-opacity=\"0.18\"/>\n";
            if (runs.size() <= kMostStopLabels) {
                Text((left + right) / 2, kTop - 6, LevelRange(from, to),
                     std::string("class=\"stop-label\" text-anchor=\"middle\" fill=\"") +
                         kStopColour + "\"");
            }
        }
        svg_ += "</g>\n";
    }

    void ValueAxes() {
        svg_ += "<g class=\"axis axis-cost\">\n";
        // Adding half a step to the bound lets the top tick survive rounding error: five additions
        // of 0.2 may land just past 1.0. Cost gridlines cross the whole plot, while the total axis
        // gets only short ticks on the right.
        for (double value = 0; value <= cost_.top + cost_.step / 2; value += cost_.step) {
            const double y = Y(value, cost_);
            Line(kLeft, y, kRight, y, "stroke=\"#e5e5e5\"");
            Text(kLeft - 8, y + 4, Compact(value), "text-anchor=\"end\"");
        }
        Line(kLeft, kTop, kLeft, kBottom, std::string("stroke=\"") + kCostColour + "\"");
        AxisTitle(28, "experience to reach the level", kCostColour);
        svg_ += "</g>\n<g class=\"axis axis-total\">\n";
        for (double value = 0; value <= total_.top + total_.step / 2; value += total_.step) {
            const double y = Y(value, total_);
            Line(kRight, y, kRight + 5, y, "stroke=\"#333\"");
            Text(kRight + 8, y + 4, Compact(value), "text-anchor=\"start\"");
        }
        Line(kRight, kTop, kRight, kBottom, std::string("stroke=\"") + kTotalColour + "\"");
        AxisTitle(kWidth - 24, "total experience from level 1", kTotalColour);
        svg_ += "</g>\n";
    }

    void AxisTitle(double x, const std::string& title, const char* colour) {
        const double y = (kTop + kBottom) / 2;
        // The title is rotated about its own anchor point, so it reads bottom to top, centred on
        // the axis height.
        Text(x, y, title,
             "class=\"axis-title\" text-anchor=\"middle\" fill=\"" + std::string(colour) +
                 "\" transform=\"rotate(-90 " + Fixed(x) + " " + Fixed(y) + ")\"");
    }

    void LevelAxis() {
        svg_ += "<g class=\"axis axis-level\">\n";
        Line(kLeft, kBottom, kRight, kBottom, "stroke=\"#333\"");
        // NiceStep can return a fraction for short curves, which truncates to 0. Clamping to 1
        // then labels every level. For lastLevel_ 100, the step is 10.
        const int32_t step = std::max<int32_t>(1, static_cast<int32_t>(NiceStep(lastLevel_ - 1, 10)));
        // After level 1 the next tick jumps straight to `step`, so the later ticks land on its
        // multiples: 1, 10, 20, ..., 100.
        for (int32_t level = 1; level <= lastLevel_; level = level == 1 && step > 1 ? step : level + step) {
            Line(X(level), kBottom, X(level), kBottom + 5, "stroke=\"#333\"");
            Text(X(level), kBottom + 18, std::to_string(level), "text-anchor=\"middle\"");
        }
        Text((kLeft + kRight) / 2, kBottom + 40, "level", "class=\"axis-title\" text-anchor=\"middle\"");
        svg_ += "</g>\n";
    }

    void Polyline(const std::vector<std::pair<double, double>>& points, const char* cls,
                  const char* colour) {
        // Points are written as "x,y" pairs separated by spaces. A single point draws nothing
        // visible, so callers add a Dot for that case.
        if (points.empty()) return;
        std::string text;
        for (const auto& [x, y] : points) text += (text.empty() ? "" : " ") + Fixed(x) + "," + Fixed(y);
        svg_ += std::string("<polyline class=\"") + cls + "\" fill=\"none\" stroke=\"" + colour +
                "\" stroke-width=\"2\" points=\"" + text + "\"/>\n";
    }

    void Dot(double x, double y, const char* colour) {
        svg_ += "<circle cx=\"" + Fixed(x) + "\" cy=\"" + Fixed(y) + "\" r=\"2.5\" fill=\"" +
                colour + "\"/>\n";
    }

    // Broken at every stop: no line crosses a level players cannot reach.
    void CostSeries() {
        svg_ += "<g class=\"series series-cost\">\n";
        // Up to kMostDots levels, every point gets a dot. Above that, only isolated points get
        // one, through `flush`, so they remain visible.
        const bool dots = curve_.levels.size() <= kMostDots;
        std::vector<std::pair<double, double>> run;
        auto flush = [&] {
            if (run.size() == 1 && !dots) Dot(run[0].first, run[0].second, kCostColour);
            Polyline(run, "series-cost", kCostColour);
            run.clear();
        };
        for (const CurveLevel& entry : curve_.levels) {
            // Level 1 is skipped because it has no cost to plot.
            if (entry.level < 2) continue;
            if (entry.stop) {
                // A stop ends the current run, so the line never joins the levels on either side
                // of a level players cannot reach.
                flush();
                continue;
            }
            run.emplace_back(X(entry.level), Y(entry.cost, cost_));
            if (dots) Dot(run.back().first, run.back().second, kCostColour);
        }
        flush();
        svg_ += "</g>\n";
    }

    void TotalSeries() {
        svg_ += "<g class=\"series series-total\">\n";
        std::vector<std::pair<double, double>> points;
        for (const CurveLevel& entry : curve_.levels)
            if (entry.reachable) points.emplace_back(X(entry.level), Y(double(entry.total), total_));
        if (points.size() == 1) Dot(points[0].first, points[0].second, kTotalColour);
        Polyline(points, "series-total", kTotalColour);
        svg_ += "</g>\n";
    }

    void Legend() {
        svg_ += "<g class=\"legend\">\n";
        // The legend sits at y 78, between the subtitle at y 56 and the top of the plot at y 100.
        // Its items use fixed x offsets from kLeft.
        const double y = 78;
        Line(kLeft, y, kLeft + 24, y, std::string("stroke=\"") + kCostColour + "\" stroke-width=\"2\"");
        Text(kLeft + 30, y + 4, "experience to reach the level (left)", "");
        Line(kLeft + 260, y, kLeft + 284, y,
             std::string("stroke=\"") + kTotalColour + "\" stroke-width=\"2\"");
        Text(kLeft + 290, y + 4, "total from level 1 (right)", "");
        svg_ += "<rect x=\"" + Fixed(kLeft + 480) + "\" y=\"" + Fixed(y - 6) +
                "\" width=\"24\" height=\"12\" fill=\"" + kStopColour + "\" fill-opacity=\"0.18\"/>\n";
        Text(kLeft + 510, y + 4, "players stop here (no entry, 0 or less)", "");
        svg_ += "</g>\n";
    }

    const LevelCurve& curve_;
    int32_t lastLevel_ = 2;
    Scale cost_{1, 1};
    Scale total_{1, 1};
    std::string svg_;
};

}  // namespace

// The chart holds a reference to `curve` only for the length of this call.
std::string RenderCurveSvg(const LevelCurve& curve) { return CurveChart(curve).Render(); }

}  // namespace refhost
