// The report page, section by section: header, check, curve, pace, change,
// players; then the numbers the hover box reads and the script.
#include "designer/report/ReportPage.h"

#include <algorithm>
#include <cstdio>

#include "designer/impact/Impact.h"
#include "designer/report/ReportAssets.h"
#include "designer/report/ReportCharts.h"
#include "designer/report/ReportHtml.h"
#include "designer/report/ReportSections.h"
#include "module/Exports.h"
#include "refhost/lib/Counted.h"

namespace refhost {
namespace {

// The change table of a curve of millions of levels is cut here.
constexpr size_t kMostChangeText = 128 * 1024;

// The charts of the page, each drawn once.
struct PageCharts {
    // Both curve charts are drawn from the same summarised levels, while `pace` is drawn only when
    // the inputs have a pace run.
    chart::Chart linear, log;
    bool withPace = false;
    chart::Chart pace;

    // The summaries are made once and shared by both scales. `oldDrawn` and `oldPace` are locals
    // that outlive the calls taking their address, and when not comparing a null pointer is passed
    // in their place.
    explicit PageCharts(const ReportInputs& in) : withPace(in.withPace) {
        const LevelCurve drawn = SummarisedCurve(in.curve);
        const LevelCurve oldDrawn = in.compare ? SummarisedCurve(in.oldCurve) : LevelCurve{};
        linear = ReportCurveChart(drawn, in.compare ? &oldDrawn : nullptr, chart::AxisScale::Linear);
        log = ReportCurveChart(drawn, in.compare ? &oldDrawn : nullptr, chart::AxisScale::Log);
        if (!withPace) return;
        const PaceResult oldPace = in.compare ? SummarisedPace(in.oldPace) : PaceResult{};
        pace = ReportPaceChart(SummarisedPace(in.pace), in.compare ? &oldPace : nullptr);
    }

    // Every level that has a hover column, once.
    std::vector<double> HoveredLevels() const {
        // The curve's hover levels are taken from the linear chart alone; the log chart is drawn
        // from the same summary.
        std::vector<double> levels = linear.columns;
        levels.insert(levels.end(), pace.columns.begin(), pace.columns.end());
        // std::unique drops only adjacent repeats, so the levels are sorted first; a level drawn
        // in both the curve and the pace chart then keeps a single hover row.
        std::sort(levels.begin(), levels.end());
        levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
        return levels;
    }
};

std::string Hex(uint32_t value) {
    // The value is written as eight upper-case hex digits, zero-padded, so 255 gives "0x000000FF":
    // ten characters, well inside the buffer.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// The name is a fixed literal written as markup; only the value is escaped, by Cell.
std::string Fact(const char* name, const std::string& value) {
    return Row({Element("th", name), Cell(value)});
}

std::string Header(const ReportOptions& options, const ReportInputs& in, const std::string& made) {
    std::string facts = Fact("module version", LEVELHOST_VERSION) +
                        Fact("module interface", Hex(kZoGameLogicVersion)) + Fact("made", made) +
                        Fact("resources", options.resources);
    if (in.compare) facts += Fact("compared with", options.oldResources);
    std::string files;
    for (const ReadFileEntry& file : in.files) {
        // A negative size marks a file that could not be read. Its row says so in place of a byte
        // count, and the digest cell is written as it comes.
        const bool read = file.digest.size >= 0;
        files +=
            Row({Cell(file.role), Cell(file.path), read ? NumberCell(file.digest.size) : Cell("unreadable"),
                 Cell(file.digest.sha256, "class=\"digest\"")});
    }
    return "<header>\n<h1>Level report</h1>\n" + Element("table", facts, "class=\"facts\"") +
           "\n<h3>Files read</h3>\n" +
           Element("table", Heads({"file", "path", "bytes", "SHA-256"}) + Element("tbody", files),
                   "class=\"files\"") +
           "\n</header>\n";
}

std::string FindingRow(const DataFinding& f) {
    const std::string severity = f.severity == Severity::Error ? "error" : "warning";
    // The line number is shown only when it is positive, so a finding about a whole file shows the
    // file name alone.
    const std::string place = f.line > 0 ? f.file + ":" + std::to_string(f.line) : f.file;
    // The message is decoded with the finding's own encoding before Cell escapes it, and the row's
    // classes name the severity and add `accepted` when it applies.
    return Row({Cell(severity + (f.accepted ? " (accepted)" : ""), "class=\"severity\""), Cell(f.code),
                Cell(place), Cell(DecodeForTerminal(f.message, f.encoding))},
               "class=\"finding " + severity + (f.accepted ? " accepted" : "") + "\"");
}

std::string FindingsSummary(const ReportFindings& findings, const std::string& resources) {
    std::string summary =
        Counted(static_cast<int64_t>(findings.files), "file") + " of " + resources + " checked: ";
    // When every finding is accepted, the summary still reads "no findings", with the accepted
    // count appended. It is marked clean whenever there are no errors, even if there are warnings.
    if (findings.errors + findings.warnings == 0)
        summary += "no findings";
    else
        summary += Counted(static_cast<int64_t>(findings.errors), "error") + ", " +
                   Counted(static_cast<int64_t>(findings.warnings), "warning");
    if (findings.accepted > 0) summary += ", " + std::to_string(findings.accepted) + " accepted";
    return Element("p", HtmlText(summary),
                   findings.errors == 0 ? "class=\"summary clean\"" : "class=\"summary\"");
}

std::string FindingsSection(const ReportFindings& findings, const std::string& resources) {
    std::string text =
        "<section id=\"check\">\n<h2>Check</h2>\n" + FindingsSummary(findings, resources) + "\n";
    // With no rows kept, the section holds only the summary.
    if (findings.rows.empty()) return text + "</section>\n";
    std::string rows;
    for (const DataFinding& finding : findings.rows) rows += FindingRow(finding);
    text += Element("table", Heads({"severity", "code", "file:line", "message"}) + Element("tbody", rows),
                    "class=\"findings\"") +
            "\n";
    // Total counts accepted findings too, as the rows do. With 1200 errors and nothing else, 1000
    // rows are shown and the note says 200 more.
    if (findings.rows.size() < findings.Total())
        text += Note(std::to_string(findings.Total() - findings.rows.size()) +
                     " more not shown: <code>levelhost check</code> lists them all.");
    return text + "</section>\n";
}

// An SVG document of the chart unit, inline: without its XML declaration.
std::string InlineSvg(const chart::Chart& drawn) {
    const std::string svg = chart::RenderSvg(drawn);
    // Everything before the "<svg" tag is dropped; if the tag is not found, the output is used
    // whole.
    const size_t start = svg.find("<svg");
    return start == std::string::npos ? svg : svg.substr(start);
}

std::string ChartBox(const char* id, const chart::Chart& drawn, const std::string& inside) {
    // The data-drawn attribute carries the chart's number of hover columns.
    return std::string("<div id=\"") + id + "\" class=\"chart\" data-drawn=\"" +
           std::to_string(drawn.columns.size()) + "\">\n" + inside + "</div>\n";
}

std::string DrawnNote(size_t drawn, size_t levels) {
    // With 1000 levels drawn out of 2000000, the second form begins "1000 of 2000000 levels
    // drawn".
    if (drawn >= levels) return "Every level listed is drawn (" + std::to_string(levels) + ").";
    return std::to_string(drawn) + " of " + std::to_string(levels) +
           " levels drawn: each run of alike levels by its ends, and in each stretch the cheapest and the"
           " dearest.";
}

std::string CurveSection(const ReportInputs& in, const PageCharts& charts) {
    // The longer of the two curves is counted, since the chart overlays the old one when
    // comparing.
    const size_t listed = std::max(in.curve.levels.size(), in.compare ? in.oldCurve.levels.size() : 0);
    // The log chart starts hidden, matching the button's aria-pressed false and its linear label.
    return "<section id=\"curve-section\">\n<h2>Curve</h2>\n" +
           Note(HtmlText(DrawnNote(charts.linear.columns.size(), listed)) +
                " Hover over the chart for a level's numbers.") +
           "<div class=\"toolbar\"><button id=\"scale-switch\" type=\"button\" aria-pressed=\"false\">"
           "experience axis: linear (switch to log)</button></div>\n" +
           ChartBox("curve", charts.linear,
                    Element("div", InlineSvg(charts.linear), "class=\"scale-linear\"") + "\n" +
                        Element("div", InlineSvg(charts.log), "class=\"scale-log\" hidden") + "\n") +
           "</section>\n";
}

std::string PaceSection(const ReportInputs& in, const PageCharts& charts) {
    return "<section id=\"pace-section\">\n<h2>Pace</h2>\n" +
           Element("p", HtmlText("Hours of play per level and from the start: " + in.pace.EndText() + ".")) +
           "\n" + ChartBox("pace", charts.pace, InlineSvg(charts.pace)) + "</section>\n";
}

std::string ChangeSection(const ReportInputs& in) {
    // Pace runs enter the comparison only when a pace file was given.
    const LevelImpact impact = CompareCurves(in.oldCurve, in.curve, in.withPace ? &in.oldPace : nullptr,
                                             in.withPace ? &in.pace : nullptr);
    std::string table = FormatImpact(impact);
    std::string cut;
    if (table.size() > kMostChangeText) {
        // The cut falls just after the last line break within kMostChangeText bytes, so no row of
        // the table is split.
        table.resize(table.rfind('\n', kMostChangeText) + 1);
        cut = Note("The table is cut here: <code>levelhost impact</code> prints it whole.");
    }
    // The fixed paragraph is the page's own markup; only the table text is escaped.
    return "<section id=\"change\">\n<h2>Change</h2>\n" +
           Element("p",
                   "Each level in the old and the new curve; a run of levels that read alike is one row.") +
           "\n" + Element("pre", HtmlText(table), "class=\"impact\"") + "\n" + cut + "</section>\n";
}

}  // namespace

std::string RenderReportPage(const ReportOptions& options, const ReportInputs& in, const std::string& made) {
    // The charts are drawn once here and shared by the sections and the hover data.
    const PageCharts charts(in);
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n" +
        Element("title", "Level report: " + HtmlText(options.resources)) + "\n" +
        Element("style", kReportStyle) + "\n</head>\n<body>\n";
    page += Header(options, in, made) + FindingsSection(in.findings, options.resources) +
            CurveSection(in, charts);
    // The pace, change and players sections appear only with their options, while the header,
    // check and curve sections are always there.
    if (in.withPace) page += PaceSection(in, charts);
    if (in.compare) page += ChangeSection(in);
    if (in.withPlayers) page += PlayersSection(in);
    // The tooltip element and the hover data come before the script at the end of the body, so
    // both are already in the document when the script runs.
    return page + "<div id=\"tip\" role=\"tooltip\" hidden></div>\n" + HoverData(in, charts.HoveredLevels()) +
           Element("script", kReportScript) + "\n</body>\n</html>\n";
}

}  // namespace refhost
