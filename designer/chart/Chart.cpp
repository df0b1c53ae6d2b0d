// The chart renderer: header and legend, then each panel with its bands,
// value axis, x axis and series.
#include "designer/chart/Chart.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

namespace refhost::chart {
namespace {

// kLeft is the x of the value axis and the left edge of every plot area; Right() keeps
// kRightMargin free on the other side.
constexpr double kLeft = 100;
constexpr double kRightMargin = 60;
// The area above the first panel holds the title at y 36, the subtitle at 56 and legend lines from
// 76 down in steps of 20, plus band labels drawn just above the first panel.
constexpr double kFirstPanelTop = 130;
// The gap below each panel holds that panel's x tick labels (bottom + 18) and, under the last
// panel, the x title (bottom + 40).
constexpr double kPanelGap = 70;
constexpr double kFooter = 60;
constexpr double kCharWidth = 7;  // of the 12px sans-serif text, near enough for layout
constexpr const char* kMutedColour = "#999999";

// Coordinates with one decimal, whatever locale the process runs in.
std::string Fixed(double value) {
    // Rounds to whole tenths and prints them with integer formatting, so no locale decimal comma
    // appears: -2.35 gives lround(-23.5) = -24, which prints as "-2.4". A value that rounds to
    // zero, such as -0.04, prints as "0.0" with no sign.
    const long tenths = std::lround(value * 10);
    const long whole = std::labs(tenths) / 10;
    return (tenths < 0 ? "-" : "") + std::to_string(whole) + "." + std::to_string(std::labs(tenths) % 10);
}

// ASCII text for an SVG text node or attribute.
std::string Escaped(const std::string& text) {
    std::string out;
    // Any byte outside printable ASCII becomes '?', whether char is signed or not, so each byte of
    // a UTF-8 sequence turns into its own '?'.
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += (c >= 0x20 && c < 0x7F) ? c : '?';
        }
    }
    return out;
}

// 1, 2 or 5 times a power of ten, so that about `ticks` steps span `range`.
double NiceStep(double range, int ticks) {
    // Ranges under 1 count as 1. For example, range 730 with 5 ticks gives raw 146, magnitude 100
    // and norm 1.46, which rounds up to 2, so the step is 200. `ticks` must be positive.
    const double raw = std::max(range, 1.0) / ticks;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double norm = raw / magnitude;
    return (norm <= 1 ? 1 : norm <= 2 ? 2 : norm <= 5 ? 5 : 10) * magnitude;
}

// Unlabelled ticks get no y label and a lighter grid line.
struct Tick {
    double value;
    bool labelled;
};

// Where a value lands on a panel's value axis, and the ticks of that axis.
class ValueAxis {
public:
    // Scans every point of every series of the panel and uses only the placeable ones, so NaN,
    // infinite and, on a log axis, non-positive values never widen the range.
    ValueAxis(const Panel& panel, double top, double bottom)
        : log_(panel.yScale == AxisScale::Log), top_(top), bottom_(bottom) {
        bool any = false;
        double least = 0, most = 0;
        for (const Series& series : panel.series)
            for (const auto& run : series.runs)
                for (const Point& point : run) {
                    if (!Placeable(point.y)) continue;
                    least = any ? std::min(least, point.y) : point.y;
                    most = any ? std::max(most, point.y) : point.y;
                    any = true;
                }
        // The range widens to whole decades, at least one decade wide. Points from 3 to 4500 give
        // decades 0 to 4. With no points the axis spans 1 to 10.
        if (log_) {
            low_ = any ? std::floor(std::log10(least)) : 0;
            high_ = any ? std::max(low_ + 1, std::ceil(std::log10(most))) : 1;
        } else {
            // A linear axis always includes zero. Values 120 to 730 give step 200, low 0 and high
            // ceil(3.65) × 200 = 800. With no points, the range of 0 is treated as 1, so the axis
            // spans 0 to 0.2.
            step_ = NiceStep(std::max(most, 0.0) - std::min(least, 0.0), 5);
            low_ = std::min(0.0, std::floor(least / step_) * step_);
            high_ = std::max(low_ + step_, std::ceil(most / step_) * step_);
        }
    }

    // The same test decides both the axis range and which points SeriesLines draws.
    bool Placeable(double value) const { return std::isfinite(value) && (!log_ || value > 0); }

    // For example, with top 130, bottom 330 and an axis from 0 to 800, the value 200 lands at 330
    // − 0.25 × 200 = 280. Callers must pass only placeable values.
    double Y(double value) const {
        const double at = log_ ? std::log10(value) : value;
        return bottom_ - (at - low_) / (high_ - low_) * (bottom_ - top_);
    }

    std::vector<Tick> Ticks() const {
        std::vector<Tick> ticks;
        if (!log_) {
            // The half-step slack keeps the top tick even when repeated addition falls just past
            // high_. The 0..800 axis yields 0, 200, 400, 600 and 800.
            for (double value = low_; value <= high_ + step_ / 2; value += step_)
                ticks.push_back({value, true});
            return ticks;
        }
        // Only every second decade is labelled when there are more than 8 decades. Minor ticks at
        // 2× and 5× are added only for 4 or fewer decades, and never past the last decade. Decades
        // 0..4 give 1, 2, 5, 10, … , 5000, 10000.
        const int decades = static_cast<int>(high_ - low_);
        const int every = decades > 8 ? 2 : 1;
        for (int d = 0; d <= decades; ++d) {
            const double decade = std::pow(10.0, low_ + d);
            ticks.push_back({decade, d % every == 0});
            if (d == decades || decades > 4) continue;
            for (const double minor : {2.0, 5.0}) ticks.push_back({decade * minor, false});
        }
        return ticks;
    }

    bool IsLog() const { return log_; }

private:
    bool log_;
    double top_, bottom_;
    double low_ = 0, high_ = 1;  // in log10 units on a log axis
    double step_ = 1;
};

// The points of one pixel column gathered as a line passes: only the
// lowest and the highest are drawn, in the order they came.
class ColumnExtremes {
public:
    // Whether `point` falls in the column gathered now.
    bool Holds(const Point& point) const { return taken_ > 0 && std::lround(point.x) == column_; }
    // The first point of a column sets both extremes at index 0. After that, equal y values keep
    // the earliest point.
    void Take(const Point& point) {
        if (taken_ == 0) {
            column_ = std::lround(point.x);
            low_ = high_ = point;
        }
        // SVG's y grows downwards: the lowest value has the largest y.
        if (point.y > low_.y) low_ = point, lowAt_ = taken_;
        if (point.y < high_.y) high_ = point, highAt_ = taken_;
        ++taken_;
    }
    // Points arriving at y 50, 80 and 20 emit 80 and then 20; the middle-valued point is dropped.
    // One emit is made when a single point is both extremes.
    template <typename Emit>
    void Flush(Emit&& emit) {
        if (taken_ == 0) return;
        const bool lowFirst = lowAt_ <= highAt_;
        emit(lowFirst ? low_ : high_);
        if (lowAt_ != highAt_) emit(lowFirst ? high_ : low_);
        // column_ and the extreme points are left as they are, because the next Take with taken_
        // at 0 overwrites them.
        taken_ = lowAt_ = highAt_ = 0;
    }

private:
    size_t taken_ = 0, lowAt_ = 0, highAt_ = 0;
    long column_ = 0;
    Point low_, high_;
};

class Renderer {
public:
    explicit Renderer(const Chart& chart) : chart_(chart) {}

    // Elements are appended in drawing order, and later elements are painted over earlier ones.
    // svg_ is reassigned at the start, so each call produces the whole document afresh.
    std::string Render() {
        const int height = ChartHeight(chart_);
        svg_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(chart_.width) +
               "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
               std::to_string(chart_.width) + " " + std::to_string(height) +
               "\" font-family=\"sans-serif\" font-size=\"12\">\n"
               "<title>" + Escaped(chart_.title) + "</title>\n"
               "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
        Text(kLeft, 36, chart_.title, "class=\"title\" font-size=\"18\" font-weight=\"bold\"");
        if (!chart_.subtitle.empty())
            Text(kLeft, 56, chart_.subtitle, "class=\"subtitle\" fill=\"#555\"");
        Legend();
        for (size_t i = 0; i < chart_.panels.size(); ++i) PanelAt(i);
        Columns();
        svg_ += "</svg>\n";
        return svg_;
    }

private:
    double Right() const { return chart_.width - kRightMargin; }
    // The span is at least 1, so xFrom == xTo does not divide by zero. With width 1000 (Right 940)
    // and x from 1 to 101, x 51 maps to 100 + 50 × 840 / 100 = 520.
    double X(double x) const {
        const double span = std::max(chart_.xTo - chart_.xFrom, 1.0);
        return kLeft + (x - chart_.xFrom) * (Right() - kLeft) / span;
    }
    // With panelHeight 200, panel 1 starts at 130 + 270 = 400.
    double PanelTop(size_t i) const { return kFirstPanelTop + i * (chart_.panelHeight + kPanelGap); }

    void Line(double x1, double y1, double x2, double y2, const std::string& attributes) {
        svg_ += "<line x1=\"" + Fixed(x1) + "\" y1=\"" + Fixed(y1) + "\" x2=\"" + Fixed(x2) +
                "\" y2=\"" + Fixed(y2) + "\" " + attributes + "/>\n";
    }
    void Text(double x, double y, const std::string& text, const std::string& attributes) {
        svg_ += "<text x=\"" + Fixed(x) + "\" y=\"" + Fixed(y) + "\" " + attributes + ">" +
                Escaped(text) + "</text>\n";
    }
    void Rect(double x, double y, double width, double height, const std::string& attributes) {
        svg_ += "<rect x=\"" + Fixed(x) + "\" y=\"" + Fixed(y) + "\" width=\"" + Fixed(width) +
                "\" height=\"" + Fixed(height) + "\" " + attributes + "/>\n";
    }

    static std::string Stroke(const Series& series) {
        const std::string colour = series.muted ? kMutedColour : series.colour;
        return "stroke=\"" + colour + "\" stroke-width=\"" + (series.muted ? "1.5" : "2") + "\"" +
               (series.muted ? " stroke-dasharray=\"5 4\"" : "");
    }

    // Series and bands that have a legend text, left to right, on a second
    // line when the first is full.
    void Legend() {
        svg_ += "<g class=\"legend\">\n";
        double x = kLeft;
        double y = 76;
        // An entry takes 24 px of swatch, a 6 px gap and 7 px per character. A new line starts
        // only when the line already holds an entry, so an entry too wide for any line still gets
        // a line to itself. "Base" takes 58 px, and the next entry starts 82 px later.
        auto place = [&](const std::string& text) {
            const double width = 30 + kCharWidth * text.size();
            if (x > kLeft && x + width > chart_.width - 10) {
                x = kLeft;
                y += 20;
            }
            const double at = x;
            x += width + 24;
            return at;
        };
        for (const Panel& panel : chart_.panels)
            for (const Series& series : panel.series) {
                if (series.name.empty()) continue;
                const double at = place(series.name);
                Line(at, y, at + 24, y, Stroke(series));
                Text(at + 30, y + 4, series.name, "");
            }
        for (const Band& band : chart_.bands) {
            if (band.legend.empty()) continue;
            const double at = place(band.legend);
            Rect(at, y - 6, 24, 12, BandFill(band));
            Text(at + 30, y + 4, band.legend, "");
        }
        svg_ += "</g>\n";
    }

    static std::string BandFill(const Band& band) {
        return "fill=\"" + band.colour + "\" fill-opacity=\"" + Fixed(band.opacity) + "\"";
    }

    // Grid, bands, y axis, x axis, then series, so lines lie above the bands and the bands above
    // the grid. Band labels appear only on the first panel and the x title only on the last.
    void PanelAt(size_t index) {
        const Panel& panel = chart_.panels[index];
        const double top = PanelTop(index);
        const double bottom = top + chart_.panelHeight;
        const ValueAxis axis(panel, top, bottom);
        svg_ += "<g class=\"panel " + panel.cssClass + "\">\n";
        Grid(axis);
        Bands(top, bottom, index == 0);
        YAxis(panel, axis, top, bottom);
        XAxis(bottom, index + 1 == chart_.panels.size());
        for (const Series& series : panel.series) SeriesLines(series, axis);
        svg_ += "</g>\n";
    }

    // A band that the one drawn before it of its class already covers (to
    // half a pixel) is left out, so thousands of stops stay a few rects.
    void Bands(double top, double bottom, bool labels) {
        std::map<std::string, double> drawnTo;
        for (const Band& band : chart_.bands) {
            // A band covers from − 0.5 to to + 0.5 in x units, so a band of one x value is one
            // unit wide. It is clipped to the plot area and kept at least 2 px wide.
            const double left = std::max(kLeft, X(band.from - 0.5));
            const double right = std::max(left + 2, std::min(Right(), X(band.to + 0.5)));
            const auto drawn = drawnTo.find(band.cssClass);
            // The test compares only the right edge with the right edge of the band last drawn in
            // the same cssClass, plus half a pixel. Classes are tracked separately, and the map
            // lives for one panel.
            if (drawn != drawnTo.end() && right <= drawn->second + 0.5) continue;
            drawnTo[band.cssClass] = right;
            Rect(left, top, right - left, bottom - top,
                 "class=\"" + band.cssClass + "\" " + BandFill(band));
            if (!labels || band.label.empty()) continue;
            const std::string attributes = "class=\"band-label\" fill=\"" + band.colour + "\"";
            if (band.labelInside)
                Text(left + 4, top + 14, band.label, attributes);
            else
                Text((left + right) / 2, top - 6, band.label, attributes + " text-anchor=\"middle\"");
        }
    }

    // Under the bands, so that they stay one colour.
    void Grid(const ValueAxis& axis) {
        svg_ += "<g class=\"grid\">\n";
        for (const Tick& tick : axis.Ticks()) {
            const double y = axis.Y(tick.value);
            Line(kLeft, y, Right(), y, tick.labelled ? "stroke=\"#e0e0e0\"" : "stroke=\"#f2f2f2\"");
        }
        svg_ += "</g>\n";
    }

    void YAxis(const Panel& panel, const ValueAxis& axis, double top, double bottom) {
        svg_ += std::string("<g class=\"axis axis-y") + (axis.IsLog() ? " axis-log" : "") + "\">\n";
        for (const Tick& tick : axis.Ticks()) {
            if (!tick.labelled) continue;
            const double y = axis.Y(tick.value);
            Line(kLeft - 5, y, kLeft, y, "stroke=\"#333\"");
            Text(kLeft - 8, y + 4, CompactNumber(tick.value), "text-anchor=\"end\"");
        }
        Line(kLeft, top, kLeft, bottom, "stroke=\"#333\"");
        const double x = 28;
        const double y = (top + bottom) / 2;
        const std::string title = panel.yTitle + (axis.IsLog() ? " (log)" : "");
        Text(x, y, title,
             "class=\"axis-title\" text-anchor=\"middle\" transform=\"rotate(-90 " + Fixed(x) + " " +
                 Fixed(y) + ")\"");
        svg_ += "</g>\n";
    }

    void XAxis(double bottom, bool last) {
        svg_ += "<g class=\"axis axis-x\">\n";
        Line(kLeft, bottom, Right(), bottom, "stroke=\"#333\"");
        const double span = chart_.xTo - chart_.xFrom;
        // Steps are whole numbers and aim at about 10 ticks. Axis 1..100 gives NiceStep(99, 10) =
        // 10.
        const double step = std::max(1.0, NiceStep(span, 10));
        const double first = chart_.xFrom;
        // The first tick is at xFrom itself. The next one snaps to the first multiple of the step
        // above xFrom + 1, and +1 keeps it from repeating xFrom when xFrom is already a multiple
        // (10 → 20). For 1..100 the ticks are 1, 10, 20, … , 100. The 1e-9 slack keeps xTo despite
        // rounding.
        for (double x = first; x <= chart_.xTo + 1e-9;
             x = (x == first && step > 1) ? std::ceil((first + 1) / step) * step : x + step) {
            Line(X(x), bottom, X(x), bottom + 5, "stroke=\"#333\"");
            Text(X(x), bottom + 18, CompactNumber(x), "text-anchor=\"middle\"");
        }
        if (last)
            Text((kLeft + Right()) / 2, bottom + 40, chart_.xTitle,
                 "class=\"axis-title\" text-anchor=\"middle\"");
        svg_ += "</g>\n";
    }

    // A series' points, at most two per pixel column (its lowest and
    // highest, in the order they come), so a line of a million levels stays
    // small; a break between runs inside one column is below a pixel and
    // is not drawn.
    void SeriesLines(const Series& series, const ValueAxis& axis) {
        svg_ += "<g class=\"series " + series.cssClass + "\">\n";
        const std::string colour = series.muted ? kMutedColour : series.colour;
        std::string points;
        size_t count = 0;
        ColumnExtremes column;
        bool broken = false;
        // Formats each point once, so a dot and the polyline use exactly the same coordinate text.
        const auto add = [&](const Point& point) {
            const std::string xy = Fixed(point.x) + "," + Fixed(point.y);
            points += (points.empty() ? "" : " ") + xy;
            ++count;
            if (series.dots) Dot(xy, colour);
        };
        // A lone point becomes a dot so that it stays visible, unless add has already drawn dots
        // for the whole series.
        const auto endLine = [&] {
            if (count == 1 && !series.dots) Dot(points, colour);
            if (count > 1)
                svg_ += "<polyline class=\"" + series.cssClass + "\" fill=\"none\" " + Stroke(series) +
                        " points=\"" + points + "\"/>\n";
            points.clear();
            count = 0;
        };
        for (const auto& run : series.runs) {
            for (const Point& point : run) {
                if (!axis.Placeable(point.y)) {
                    broken = true;
                    continue;
                }
                const Point pixel{X(point.x), axis.Y(point.y)};
                // The previous column is flushed before the line can end, so its extremes belong
                // to the old line. A gap only ends the line when the next placeable point falls in
                // a new pixel column.
                if (!column.Holds(pixel)) {
                    column.Flush(add);
                    if (broken) endLine();
                }
                broken = false;
                column.Take(pixel);
            }
            // The end of a run counts as a gap, so the next run starts a new polyline once it
            // leaves the current column.
            broken = true;
        }
        // The last column is still pending here and must be flushed before the final line is
        // closed.
        column.Flush(add);
        endLine();
        svg_ += "</g>\n";
    }

    // Last, so that they lie on top of everything they cover.
    void Columns() {
        const std::vector<double>& xs = chart_.columns;
        if (xs.empty() || chart_.panels.empty()) return;
        const double top = PanelTop(0);
        const double bottom = PanelTop(chart_.panels.size() - 1) + chart_.panelHeight;
        svg_ += "<g class=\"columns\" fill=\"transparent\">\n";
        for (size_t i = 0; i < xs.size(); ++i) {
            // Each rect reaches halfway to its neighbours, and the outer two reach half a unit
            // beyond their x, clipped to the plot area. For xs 1, 2, 3 the middle rect spans
            // X(1.5) to X(2.5). The rects run from the top of the first panel to the bottom of the
            // last.
            const double left = i == 0 ? std::max(kLeft, X(xs[i] - 0.5)) : X((xs[i - 1] + xs[i]) / 2);
            const double right =
                i + 1 == xs.size() ? std::min(Right(), X(xs[i] + 0.5)) : X((xs[i] + xs[i + 1]) / 2);
            svg_ += "<rect class=\"column\" data-x=\"" + WholeNumber(xs[i]) + "\" x=\"" + Fixed(left) +
                    "\" y=\"" + Fixed(top) + "\" width=\"" + Fixed(std::max(right - left, 0.1)) +
                    "\" height=\"" + Fixed(bottom - top) + "\"/>\n";
        }
        svg_ += "</g>\n";
    }

    static std::string WholeNumber(double x) { return std::to_string(std::llround(x)); }

    void Dot(const std::string& xy, const std::string& colour) {
        // Fixed never emits a comma, so the first comma separates x from y.
        const size_t comma = xy.find(',');
        svg_ += "<circle cx=\"" + xy.substr(0, comma) + "\" cy=\"" + xy.substr(comma + 1) +
                "\" r=\"2.5\" fill=\"" + colour + "\"/>\n";
    }

    const Chart& chart_;
    std::string svg_;
};

}  // namespace

int ChartHeight(const Chart& chart) {
    // Zero panels still reserve one panel's height. Two panels of 200 give 130 + 400 + 70 + 60 =
    // 660.
    const size_t panels = std::max<size_t>(1, chart.panels.size());
    return static_cast<int>(kFirstPanelTop + panels * chart.panelHeight +
                            (panels - 1) * kPanelGap + kFooter);
}

std::string CompactNumber(double value) {
    if (value < 0) return "-" + CompactNumber(-value);
    static const struct { double size; const char* suffix; } kUnits[] = {
        {1e9, "G"}, {1e6, "M"}, {1e4, "k"}};
    for (const auto& unit : kUnits) {
        if (value < unit.size) continue;
        // The "k" unit starts at 10 000 but divides by 1000, so 12345 prints "12.3k" while 9999
        // stays plain. 1500000 gives 15 tenths and prints "1.5M". A tenth of 0 is left out.
        const double scale = unit.size == 1e4 ? 1e3 : unit.size;
        const long tenths = std::lround(value / scale * 10);
        std::string text = std::to_string(tenths / 10);
        if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
        return text + unit.suffix;
    }
    // Below 10 000 the value keeps up to two decimals, and a trailing zero decimal is dropped: 2.5
    // prints "2.5", 0.25 prints "0.25" and 1234 prints "1234".
    const long hundredths = std::lround(value * 100);
    if (hundredths % 100 == 0) return std::to_string(hundredths / 100);
    std::string text = std::to_string(hundredths / 100) + "." +
                       std::to_string(hundredths % 100 / 10) + std::to_string(hundredths % 10);
    return text.back() == '0' ? text.substr(0, text.size() - 1) : text;
}

std::string RenderSvg(const Chart& chart) { return Renderer(chart).Render(); }

bool ChartFile::Open(const std::string& path) {
    path_ = path;
    // An empty path opens nothing and still reports success. The "wb" mode writes the SVG bytes
    // without newline translation.
    if (path.empty()) return true;
    file_.reset(std::fopen(path.c_str(), "wb"));
    return file_ != nullptr;
}

bool ChartFile::WriteAndClose(const std::string& svg) {
    const bool written = std::fwrite(svg.data(), 1, svg.size(), file_.get()) == svg.size();
    // The handle is closed whether or not the write succeeded. Success needs both the full byte
    // count and fclose returning 0, because fclose also flushes buffered bytes.
    return std::fclose(file_.release()) == 0 && written;
}

void ReportCannotWrite(const char* command, const std::string& path, FILE* err) {
    // The reason comes from errno, so this must be called right after the failing open, write or
    // close, before anything else can change errno.
    std::fprintf(err, "levelhost %s: cannot write %s: %s\n", command, path.c_str(),
                 std::strerror(errno));
}

}  // namespace refhost::chart
