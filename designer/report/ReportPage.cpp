// The report page, section by section: header, check, curve, pace, change,
// players; then the numbers the hover box reads and the script.
#include "designer/report/ReportPage.h"

#include <algorithm>
#include <map>

#include "designer/impact/Impact.h"
#include "designer/pace/PaceReport.h"
#include "designer/report/ReportAssets.h"
#include "designer/report/ReportCharts.h"
#include "module/Exports.h"
#include "refhost/lib/Counted.h"

namespace refhost {
namespace {


// The change table of a curve of millions of levels is cut here.
constexpr size_t kMostChangeText = 256 * 1024;
// Level changes beyond this many levels share the histogram's last bar.
constexpr int kWidestChange = 20;
constexpr size_t kMostSkippedLinesShown = 20;

std::string Element(const char* tag, const std::string& text, const std::string& attributes = "") {
    return std::string("<") + tag + (attributes.empty() ? "" : " " + attributes) + ">" + text + "</" + tag + ">";
}

std::string Row(const std::vector<std::string>& cells, const std::string& attributes = "") {
    std::string row;
    for (const std::string& cell : cells) row += cell;
    return Element("tr", row, attributes) + "\n";
}

std::string Cell(const std::string& text, const std::string& attributes = "") {
    return Element("td", HtmlText(text), attributes);
}

std::string NumberCell(int64_t value) { return Cell(std::to_string(value), "class=\"number\""); }

std::string Heads(const std::vector<const char*>& names) {
    std::string row;
    for (const char* name : names) row += Element("th", name);
    return Element("thead", Element("tr", row)) + "\n";
}

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

std::string Header(const ReportOptions& options, const ReportInputs& in, const std::string& made) {
    std::string facts = Row({Element("th", "module version"), Cell(LEVELHOST_VERSION)}) +
                        Row({Element("th", "module interface"), Cell(Hex(kZoGameLogicVersion))}) +
                        Row({Element("th", "made"), Cell(made)}) +
                        Row({Element("th", "resources"), Cell(options.resources)});
    if (in.compare) facts += Row({Element("th", "compared with"), Cell(options.oldResources)});
    std::string files;
    for (const ReadFileEntry& file : in.files) {
        const bool read = file.digest.size >= 0;
        files += Row({Cell(file.role), Cell(file.path), read ? NumberCell(file.digest.size) : Cell("unreadable"),
                      Cell(file.digest.sha256, "class=\"digest\"")});
    }
    return "<header>\n<h1>Level report</h1>\n" + Element("table", facts, "class=\"facts\"") + "\n<h3>Files read</h3>\n" +
           Element("table", Heads({"file", "path", "bytes", "SHA-256"}) + Element("tbody", files), "class=\"files\"") +
           "\n</header>\n";
}

std::string FindingRow(const DataFinding& f) {
    const char* severity = f.severity == Severity::Error ? "error" : "warning";
    const std::string place = f.line > 0 ? f.file + ":" + std::to_string(f.line) : f.file;
    return Row({Cell(std::string(severity) + (f.accepted ? " (accepted)" : ""), "class=\"severity\""),
                Cell(f.code), Cell(place), Cell(DecodeForTerminal(f.message, f.encoding))},
               std::string("class=\"finding ") + severity + (f.accepted ? " accepted" : "") + "\"");
}

std::string FindingsSection(const ReportFindings& findings, const std::string& resources) {
    std::string text = "<section id=\"check\">\n<h2>Check</h2>\n";
    std::string summary = Counted(static_cast<int64_t>(findings.files), "file") + " of " + resources + " checked: ";
    summary += findings.errors + findings.warnings == 0
                   ? "no findings"
                   : Counted(static_cast<int64_t>(findings.errors), "error") + ", " +
                         Counted(static_cast<int64_t>(findings.warnings), "warning");
    if (findings.accepted > 0) summary += ", " + std::to_string(findings.accepted) + " accepted";
    text += Element("p", HtmlText(summary), findings.errors == 0 ? "class=\"summary clean\"" : "class=\"summary\"") + "\n";
    if (findings.rows.empty()) return text + "</section>\n";
    std::string rows;
    for (const DataFinding& finding : findings.rows) rows += FindingRow(finding);
    text += Element("table", Heads({"severity", "code", "file:line", "message"}) + Element("tbody", rows),
                    "class=\"findings\"") + "\n";
    if (findings.rows.size() < findings.Total())
        text += Element("p", std::to_string(findings.Total() - findings.rows.size()) +
                                 " more not shown: <code>levelhost check</code> lists them all.", "class=\"note\"") + "\n";
    return text + "</section>\n";
}

// An SVG document of the chart unit, inline: without its XML declaration.
std::string InlineSvg(const chart::Chart& drawn) {
    const std::string svg = chart::RenderSvg(drawn);
    const size_t start = svg.find("<svg");
    return start == std::string::npos ? svg : svg.substr(start);
}

std::string DrawnNote(size_t drawn, size_t levels) {
    if (drawn == levels) return "Every level listed is drawn (" + std::to_string(drawn) + ").";
    return std::to_string(drawn) + " of " + std::to_string(levels) +
           " levels drawn: each run of alike levels by its ends, and in each stretch the cheapest and the dearest.";
}

std::string CurveSection(const ReportInputs& in, const LevelCurve& drawn, const LevelCurve* oldDrawn) {
    const chart::Chart linear = ReportCurveChart(drawn, oldDrawn, chart::AxisScale::Linear);
    const chart::Chart log = ReportCurveChart(drawn, oldDrawn, chart::AxisScale::Log);
    return "<section id=\"curve-section\">\n<h2>Curve</h2>\n" +
           Element("p", HtmlText(DrawnNote(drawn.levels.size(), in.curve.levels.size())) +
                            " Hover over the chart for a level's numbers.", "class=\"note\"") + "\n" +
           "<div class=\"toolbar\"><button id=\"scale-switch\" type=\"button\" aria-pressed=\"false\">"
           "experience axis: linear (switch to log)</button></div>\n" +
           "<div id=\"curve\" class=\"chart\" data-drawn=\"" + std::to_string(linear.columns.size()) + "\">\n" +
           Element("div", InlineSvg(linear), "class=\"scale-linear\"") + "\n" +
           Element("div", InlineSvg(log), "class=\"scale-log\" hidden") + "\n</div>\n</section>\n";
}

std::string PaceSection(const ReportInputs& in) {
    const PaceResult drawn = SummarisedPace(in.pace);
    const PaceResult oldDrawn = in.compare ? SummarisedPace(in.oldPace) : PaceResult{};
    const chart::Chart paced = ReportPaceChart(drawn, in.compare ? &oldDrawn : nullptr);
    return "<section id=\"pace-section\">\n<h2>Pace</h2>\n" +
           Element("p", HtmlText("Hours of play per level and from the start: " + in.pace.EndText() + ".")) + "\n" +
           "<div id=\"pace\" class=\"chart\" data-drawn=\"" + std::to_string(paced.columns.size()) + "\">" +
           InlineSvg(paced) + "</div>\n</section>\n";
}

std::string ChangeSection(const ReportInputs& in) {
    const LevelImpact impact = CompareCurves(
        in.oldCurve, in.curve, in.withPace ? &in.oldPace : nullptr, in.withPace ? &in.pace : nullptr);
    std::string table = FormatImpact(impact);
    std::string cut;
    if (table.size() > kMostChangeText) {
        table.resize(table.rfind('\n', kMostChangeText) + 1);
        cut = Element("p", "The table is cut here: <code>levelhost impact</code> prints it whole.", "class=\"note\"") + "\n";
    }
    return "<section id=\"change\">\n<h2>Change</h2>\n" +
           Element("p", "Each level in the old and the new curve; a run of levels that read alike is one row.") +
           "\n" + Element("pre", HtmlText(table), "class=\"impact\"") + "\n" + cut + "</section>\n";
}

std::string Histogram(const PlayersImpact& players) {
    std::map<int, size_t> changes;
    for (const PlayerOutcome& o : players.outcomes)
        ++changes[std::clamp(o.levelAfter - o.player.level, -kWidestChange, kWidestChange)];
    size_t most = 1;
    for (const auto& [change, count] : changes) most = std::max(most, count);
    std::string rows;
    for (const auto& [change, count] : changes) {
        std::string label = (change > 0 ? "+" : "") + std::to_string(change);
        if (std::abs(change) == kWidestChange) label += change > 0 ? " or more" : " or fewer";
        const std::string width = std::to_string(count * 100 / most);
        rows += Row({Element("th", HtmlText(label)), Element("td", "<div style=\"width:" + width + "%\"></div>", "class=\"bar\""),
                     NumberCell(static_cast<int64_t>(count))}, "class=\"change\" data-change=\"" + std::to_string(change) + "\"");
    }
    return "<h3>Level change at the next grant</h3>\n" +
           Element("table", Heads({"levels", "", "players"}) + Element("tbody", rows), "class=\"histogram\"") + "\n";
}

std::string PlayersSection(const ReportInputs& in) {
    const PlayerCounts n = CountOutcomes(in.onPlayers);
    const std::string top = std::to_string(in.onPlayers.maxLevel);
    const std::vector<std::pair<std::string, size_t>> counts = {
        {"rise at their next grant", n.rises},
        {"of them by more than one level", n.jumps},
        {"are above the new MaxLevel " + top, n.above},
        {"at the top lose their experience at the next grant", n.discarded},
        {"stay where the new curve stops them", n.stopped},
        {"see no change beyond the grant", n.unaffected},
        {"lines of the players file skipped", in.players.badLines.size()}};
    std::string rows;
    for (const auto& [what, count] : counts) rows += Row({NumberCell(static_cast<int64_t>(count)), Cell(what)});
    std::string text = "<section id=\"players\">\n<h2>Players</h2>\n" +
                       Element("p", HtmlText(std::to_string(in.onPlayers.outcomes.size()) +
                                             " players run through the module on the new curve.")) + "\n" +
                       Element("table", Element("tbody", rows), "class=\"outcomes\"") + "\n";
    std::string skipped;
    for (size_t i = 0; i < in.players.badLines.size() && i < kMostSkippedLinesShown; ++i)
        skipped += Element("li", HtmlText(in.players.badLines[i]));
    if (!skipped.empty()) text += Element("ul", skipped, "class=\"skipped\"") + "\n";
    return text + Histogram(in.onPlayers) + "</section>\n";
}

// ---- The hover box's numbers ----------------------------------------------

std::string JsonNumber(bool present, int64_t value) { return present ? std::to_string(value) : "null"; }
std::string JsonHours(bool present, double value) { return present ? PaceHours(value, 4) : "null"; }

const CurveLevel* CurveAt(const LevelCurve& curve, int32_t level) {
    return level >= 1 && static_cast<size_t>(level) <= curve.levels.size() ? &curve.levels[level - 1] : nullptr;
}

const PaceLevel* PaceAt(const PaceResult& pace, int32_t level) {
    const int64_t index = int64_t{level} - pace.startLevel - 1;
    return index >= 0 && index < static_cast<int64_t>(pace.levels.size()) ? &pace.levels[index] : nullptr;
}

// [level, cost, total, hours, hours from the start, old cost, old total,
// old hours from the start]; null where there is none.
std::string LevelData(const ReportInputs& in, int32_t level) {
    const CurveLevel* now = CurveAt(in.curve, level);
    const CurveLevel* old = in.compare ? CurveAt(in.oldCurve, level) : nullptr;
    const PaceLevel* paced = in.withPace ? PaceAt(in.pace, level) : nullptr;
    const PaceLevel* oldPaced = in.withPace && in.compare ? PaceAt(in.oldPace, level) : nullptr;
    return "[" + std::to_string(level) + "," + JsonNumber(now && level >= 2, now ? now->cost : 0) + "," +
           JsonNumber(now && now->reachable, now ? now->total : 0) + "," + JsonHours(paced, paced ? paced->hours : 0) +
           "," + JsonHours(paced, paced ? paced->totalHours : 0) + "," +
           JsonNumber(old && level >= 2, old ? old->cost : 0) + "," + JsonNumber(old && old->reachable, old ? old->total : 0) +
           "," + JsonHours(oldPaced, oldPaced ? oldPaced->totalHours : 0) + "]";
}

std::string DataBlock(const ReportInputs& in, const std::vector<double>& levels) {
    std::string rows;
    for (const double level : levels) rows += (rows.empty() ? "" : ",\n") + LevelData(in, static_cast<int32_t>(level));
    return std::string("<script type=\"application/json\" id=\"report-data\">{\"pace\":") +
           (in.withPace ? "true" : "false") + ",\"compare\":" + (in.compare ? "true" : "false") +
           ",\"levels\":[\n" + rows + "]}</script>\n";
}

std::vector<double> HoverLevels(const LevelCurve& drawn, const LevelCurve* oldDrawn,
                                const ReportInputs& in) {
    std::vector<double> levels = ReportCurveChart(drawn, oldDrawn, chart::AxisScale::Linear).columns;
    if (in.withPace) {
        const PaceResult oldPace = in.compare ? SummarisedPace(in.oldPace) : PaceResult{};
        const std::vector<double> paced = ReportPaceChart(SummarisedPace(in.pace), in.compare ? &oldPace : nullptr).columns;
        levels.insert(levels.end(), paced.begin(), paced.end());
        std::sort(levels.begin(), levels.end());
        levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    }
    return levels;
}

}  // namespace

std::string HtmlText(const std::string& text) {
    const TextEncoding encoding = DetectEncoding(text);
    const bool utf8 = encoding == TextEncoding::Ascii || encoding == TextEncoding::Utf8;
    std::string out;
    for (const char c : utf8 ? text : EscapeBytes(text)) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string RenderReportPage(const ReportOptions& options, const ReportInputs& in, const std::string& made) {
    const LevelCurve drawn = SummarisedCurve(in.curve);
    const LevelCurve oldDrawn = in.compare ? SummarisedCurve(in.oldCurve) : LevelCurve{};
    const LevelCurve* old = in.compare ? &oldDrawn : nullptr;
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n" +
                       Element("title", "Level report: " + HtmlText(options.resources)) + "\n" +
                       Element("style", kReportStyle) + "\n</head>\n<body>\n";
    page += Header(options, in, made) + FindingsSection(in.findings, options.resources) + CurveSection(in, drawn, old);
    if (in.withPace) page += PaceSection(in);
    if (in.compare) page += ChangeSection(in);
    if (in.withPlayers) page += PlayersSection(in);
    page += "<div id=\"tip\" role=\"tooltip\" hidden></div>\n" + DataBlock(in, HoverLevels(drawn, old, in)) +
            Element("script", kReportScript) + "\n</body>\n</html>\n";
    return page;
}

}  // namespace refhost
