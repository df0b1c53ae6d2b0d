// levelhost curve: the curve as the module answers it (stops, reachability,
// totals, the cut tail), its table, CSV and JSON, the chart as well-formed
// XML (two panels, stops and unreachable levels marked, linear and log
// axes), and the command's outputs and exit statuses.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "designer/curve/CurveCommand.h"
#include "designer/shared/LevelCurve.h"
#include "tests/support/RunLevelhost.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

using refhost::LevelCurve;
using testsupport::TempDir;

// Levels 1..6 of MaxLevel 8: level 4 has no entry, level 6 is negative,
// levels 7 and 8 have none.
constexpr const char* kHoles =
    "[PlayerLevelDefine]\nMaxLevel=8\n[PlayerLevelUpgradeExp]\n"
    "2=100\n3=200\n5=300\n6=-5\n";

LevelCurve Load(const std::string& ini) {
    TempDir dir;
    dir.Write("Rule/LevelDefine.ini", ini);
    LevelCurve curve;
    std::string error;
    EXPECT_EQ(refhost::LoadLevelCurve(testpaths::kModuleLibrary, dir.Path(), curve, error),
              refhost::CurveLoad::Loaded)
        << ini << error;
    return curve;
}

// The expected rows follow kHoles: level 2 costs 100 (total 100) and level 3 costs 200 (total
// 300); level 4 has no entry, so it is a stop and nothing after it is reachable; level 5 still
// shows its cost of 300 but no total; level 6 is a stop because it is negative, and level 7 is a
// stop because it has no entry.
TEST(LevelCurve, StopsCutTheWayAndTheEmptyTailIsSummarised) {
    const LevelCurve curve = Load(kHoles);
    EXPECT_EQ(curve.maxLevel, 8);
    EXPECT_EQ(curve.unlistedFrom, 8);  // level 7 is the tail's first stop, 8 is summarised
    struct Row {
        int32_t cost;
        bool stop, reachable;
        int64_t total;
    };
    // There is one row for each of levels 1..7, in level order; level 8 has no row because it lies
    // in the summarised tail from unlistedFrom.
    const Row expected[] = {{0, false, true, 0},    {100, false, true, 100}, {200, false, true, 300},
                            {0, true, false, 0},    {300, false, false, 0},  {-5, true, false, 0},
                            {0, true, false, 0}};
    // ASSERT, not EXPECT, because the loop below indexes expected by the curve's own size.
    ASSERT_EQ(curve.levels.size(), std::size(expected));
    for (size_t i = 0; i < curve.levels.size(); ++i) {
        const auto& got = curve.levels[i];
        EXPECT_EQ(got.level, static_cast<int32_t>(i + 1));
        EXPECT_EQ(got.cost, expected[i].cost) << "level " << i + 1;
        EXPECT_EQ(got.stop, expected[i].stop) << "level " << i + 1;
        EXPECT_EQ(got.reachable, expected[i].reachable) << "level " << i + 1;
        EXPECT_EQ(got.total, expected[i].total) << "level " << i + 1;
    }
    // Totals are summed in 64 bits: two levels at the 32-bit ceiling.
    const LevelCurve steep =
        Load("[PlayerLevelDefine]\nMaxLevel=3\n[PlayerLevelUpgradeExp]\n2=2147483647\n3=2147483647\n");
    // 2 × 2147483647 = 4294967294, which is past the 32-bit ceiling, so a 32-bit sum would wrap.
    EXPECT_EQ(steep.levels.back().total, int64_t{2} * 2147483647);
}

TEST(LevelCurve, WhatTheModuleSaidAndMissingFiles) {
    // A negative MaxLevel is refused, so the curve falls back to 100 levels and carries exactly
    // one note naming the refused value; the table repeats that note.
    const LevelCurve refused = Load("[PlayerLevelDefine]\nMaxLevel=-7\n[PlayerLevelUpgradeExp]\n2=10\n");
    EXPECT_EQ(refused.maxLevel, 100);
    ASSERT_EQ(refused.notes.size(), 1u);
    EXPECT_NE(refused.notes[0].find("MaxLevel -7 refused"), std::string::npos);
    EXPECT_NE(refhost::FormatCurveTable(refused).find("note: the module said:"), std::string::npos);

    // MaxLevel 0 loads successfully but yields no levels at all.
    EXPECT_TRUE(Load("[PlayerLevelDefine]\nMaxLevel=0\n").levels.empty());

    TempDir empty;
    LevelCurve curve;
    std::string error;
    // With no Rule/LevelDefine.ini in the directory, the load reports NoFile rather than failing
    // an assertion; the expected message joins Path() and the relative name directly, so Path()
    // ends with a separator.
    EXPECT_EQ(refhost::LoadLevelCurve(testpaths::kModuleLibrary, empty.Path(), curve, error),
              refhost::CurveLoad::NoFile);
    EXPECT_EQ(error, "cannot read " + empty.Path() + "Rule/LevelDefine.ini");
}

TEST(LevelCurve, TableRows) {
    const std::string table = refhost::FormatCurveTable(Load(kHoles));
    // The rows are fixed width. Unreachable levels print "-" as their total; a stop names the
    // level before it as the one players stop at; level 8 of the summarised tail still gets its
    // own row.
    for (const char* row : {"        3           200                 300\n",
                            "        4             0                   -   no entry or 0: players "
                            "stop at level 3\n",
                            "        5           300                   -   unreachable\n",
                            "        6            -5                   -   negative: players stop "
                            "at level 5\n",
                            "        8             0                   -   no entry\n"}) {
        EXPECT_NE(table.find(row), std::string::npos) << row << "\n" << table;
    }
    // Stops in a row share one row.
    const std::string runs = refhost::FormatCurveTable(
        Load("[PlayerLevelDefine]\nMaxLevel=9\n[PlayerLevelUpgradeExp]\n2=10\n8=20\n"));
    // Levels 3..7 lie between the entries 2=10 and 8=20, so they are consecutive stops and print
    // as one "3..7" row.
    EXPECT_NE(runs.find("     3..7             0"), std::string::npos) << runs;
}

// Elements by their class attribute, over the whole document.
void CountClasses(const TiXmlElement& element, std::map<std::string, int>& counts) {
    // Each key is the element name, a dot, then the whole class attribute, such as "g.panel
    // panel-cost"; elements without a class are not counted, but their children still are.
    if (const char* cls = element.Attribute("class")) ++counts[std::string(element.Value()) + "." + cls];
    for (const TiXmlElement* child = element.FirstChildElement(); child;
         child = child->NextSiblingElement())
        CountClasses(*child, counts);
}

std::map<std::string, int> ParseSvg(const std::string& svg) {
    TiXmlDocument document;
    document.Parse(svg.c_str());
    EXPECT_FALSE(document.Error()) << document.ErrorDesc() << " at row " << document.ErrorRow();
    std::map<std::string, int> counts;
    const TiXmlElement* root = document.RootElement();
    // A document that failed to parse has no root, so every count read from the empty map is 0 and
    // the case fails on its counts.
    if (root == nullptr) return counts;
    EXPECT_STREQ(root->Value(), "svg");
    EXPECT_STREQ(root->Attribute("xmlns"), "http://www.w3.org/2000/svg");
    // The counts cover the whole tree, because CountClasses recurses through every descendant of
    // the root.
    CountClasses(*root, counts);
    return counts;
}

std::string Svg(const std::string& ini, refhost::chart::AxisScale scale) {
    return refhost::RenderCurveSvg(Load(ini), scale);
}

TEST(LevelCurve, SvgHasTwoPanelsOneAxisEachStopsAndUnreachableLevels) {
    const struct {
        const char* name;
        std::string ini;
        int costLines, unreachableLines, totalLines, stopBands, unreachableBands;
    } cases[] = {
        // Cost line 2..3, the lone unreachable level 5 (a dot); total 1..3;
        // stops 4 and 6..7 and the unreachable range 4..7, in each panel.
        {"holes", kHoles, 1, 0, 1, 4, 2},
        // Levels 5..6 and 8..9 cost something but nobody reaches them.
        {"unreachable run", "[PlayerLevelDefine]\nMaxLevel=9\n[PlayerLevelUpgradeExp]\n"
                            "2=10\n3=20\n5=30\n6=40\n7=-1\n8=50\n9=60\n",
         1, 2, 1, 4, 2},
        {"bundled", TempDir::Read(std::string(testpaths::kSourceDir) + "/resources/Rule/LevelDefine.ini"),
         1, 0, 1, 0, 0},
        {"no levels", "[PlayerLevelDefine]\nMaxLevel=0\n", 0, 0, 0, 0, 0},
        // Only level 1 listed, so all 100 levels cost 0: level 1 alone is
        // reachable (a dot), 2 is the stop.
        {"refused MaxLevel", "[PlayerLevelDefine]\nMaxLevel=-7\n[PlayerLevelUpgradeExp]\n1=5\n", 0, 0, 0, 2, 0},
    };
    // Each case is drawn on both scales, and the counts are expected to match except for the class
    // of the y axis.
    for (const auto& c : cases) {
        for (const auto scale : {refhost::chart::AxisScale::Linear, refhost::chart::AxisScale::Log}) {
            const bool log = scale == refhost::chart::AxisScale::Log;
            const std::string what = std::string(c.name) + (log ? " (log)" : "");
            const std::string svg = Svg(c.ini, scale);
            std::map<std::string, int> counts = ParseSvg(svg);
            EXPECT_EQ(counts["g.panel panel-cost"], 1) << what;
            EXPECT_EQ(counts["g.panel panel-total"], 1) << what;
            // Each panel has one y axis and one x axis, hence 2 of each; the y axis gains
            // "axis-log" only on the log scale.
            EXPECT_EQ(counts[log ? "g.axis axis-y axis-log" : "g.axis axis-y"], 2) << what;
            EXPECT_EQ(counts["g.axis axis-x"], 2) << what;
            // Three axis titles in total across the two panels.
            EXPECT_EQ(counts["text.axis-title"], 3) << what;
            EXPECT_EQ(counts["polyline.series-cost"], c.costLines) << what;
            EXPECT_EQ(counts["polyline.series-cost-unreachable"], c.unreachableLines) << what;
            EXPECT_EQ(counts["polyline.series-total"], c.totalLines) << what;
            EXPECT_EQ(counts["rect.stop"], c.stopBands) << what;
            EXPECT_EQ(counts["rect.unreachable"], c.unreachableBands) << what;
            // Band labels appear exactly when there are stop bands.
            EXPECT_EQ(counts["text.band-label"] > 0, c.stopBands > 0) << what;
            EXPECT_EQ(svg.find_first_of("\x80\xFF"), std::string::npos) << what;
            // Zero or negative costs on the log axis must not leave a non-finite number in the
            // text.
            for (const char* bad : {"nan", "inf"}) EXPECT_EQ(svg.find(bad), std::string::npos) << what;
        }
    }
    // The unreachable band's label names its first level, which is 4 in kHoles.
    EXPECT_NE(Svg(kHoles, refhost::chart::AxisScale::Linear).find(">unreachable from level 4</text>"),
              std::string::npos);
}

// The y coordinates of a series' first polyline.
std::vector<double> PolylineYs(const std::string& svg, const std::string& cls) {
    std::vector<double> ys;
    // The search needs class to be the polyline's first attribute, written with exactly this
    // value; a chart without such a polyline gives no coordinates.
    const size_t at = svg.find("<polyline class=\"" + cls + "\"");
    if (at == std::string::npos) return ys;
    // 8 is the length of points=" so the value starts right after its opening quote.
    const size_t from = svg.find("points=\"", at) + 8;
    std::istringstream points(svg.substr(from, svg.find('"', from) - from));
    // Points are separated by spaces and written as "x,y"; only the part after the comma is kept.
    for (std::string xy; points >> xy;) ys.push_back(std::stod(xy.substr(xy.find(',') + 1)));
    return ys;
}

// A chart draws at most two points a pixel column (the lowest and the
// highest), so 200,000 levels, or a stop at every other one,
// stay a small file.
TEST(LevelCurve, SvgOfManyLevelsDrawsNoMoreThanItsPixels) {
    namespace chart = refhost::chart;
    // 200,000 levels: the line series holds all of them in one run, the lone series adds a
    // one-point run at every even level, and every odd level adds a one-level band.
    constexpr int kLevels = 200000;
    chart::Chart big;
    big.xTo = kLevels;
    chart::Series line{"cost", "series-line", "#000", false, false, {{}}};
    chart::Series lone{"", "series-lone", "#000", true, false, {}};
    for (int level = 1; level <= kLevels; ++level) {
        line.runs[0].push_back({double(level), double(level % 977)});
        if (level % 2 == 0) lone.runs.push_back({{double(level), double(level % 613)}});
        else big.bands.push_back({double(level), double(level), std::to_string(level), false, "stop", "#f00", 0.2, ""});
    }
    big.panels.push_back({"panel-big", "experience", chart::AxisScale::Linear, {line, lone}});
    const std::string svg = chart::RenderSvg(big);
    // The bound keeps the file far smaller than one element for each of the 200,000 levels would
    // make it.
    EXPECT_LT(svg.size(), 500000u);
    const std::vector<double> ys = PolylineYs(svg, "series-line");
    // At least one point and at most two points (lowest and highest) for each pixel column of the
    // chart's width.
    EXPECT_LE(ys.size(), 2u * static_cast<size_t>(big.width));
    EXPECT_GE(ys.size(), static_cast<size_t>(big.width));
    std::map<std::string, int> counts = ParseSvg(svg);
    // Lone points may be drawn as polylines or circles; together they stay within one per column.
    EXPECT_LE(counts["polyline.series-lone"] + counts["circle"], big.width) << svg.size();
    EXPECT_LE(counts["rect.stop"], 2 * big.width);
}

// On the bundled 60-level curve the first levels cost a thousandth of the
// last: on a linear axis they lie flat on the bottom, on the logarithmic
// axis they spread over the panel.
TEST(LevelCurve, LogAxisSeparatesTheCheapLevels) {
    const std::string ini =
        TempDir::Read(std::string(testpaths::kSourceDir) + "/resources/Rule/LevelDefine.ini");
    // The spread is the pixel height covered by the first 24 points of the cost line; with fewer
    // than 24 points the expectation fails and the spread is 0, so the comparisons below fail too.
    auto spread = [&](refhost::chart::AxisScale scale) {
        const std::vector<double> ys = PolylineYs(Svg(ini, scale), "series-cost");
        EXPECT_GE(ys.size(), 24u);
        if (ys.size() < 24) return 0.0;
        const auto [low, high] = std::minmax_element(ys.begin(), ys.begin() + 24);
        return *high - *low;
    };
    // On a linear axis the cheap levels stay within 20 pixels; on the log axis they cover more
    // than 100.
    EXPECT_LT(spread(refhost::chart::AxisScale::Linear), 20.0);
    EXPECT_GT(spread(refhost::chart::AxisScale::Log), 100.0);
}

// Only standard output and the exit status are kept; standard error is dropped.
int RunLevelhost(const std::string& arguments, std::string& output) {
    testsupport::LevelhostRun run = testsupport::RunLevelhost(arguments);
    output = run.out;
    return run.status;
}

TEST(LevelCurve, CommandLine) {
    TempDir dir;
    dir.Write("holes/Rule/LevelDefine.ini", kHoles);
    // Single quotes keep the temporary path one argument if it contains spaces.
    const std::string holes = "'" + dir.Path() + "holes'";
    const std::string svg = dir.Path() + "curve.svg";
    const struct {
        std::string arguments;
        int status;
        const char* output;
    } cases[] = {
        {"curve --svg '" + svg + "'", 0, "chart written to"},
        {"curve", 0, "       60        886220             9689020\n"},
        {"curve --csv", 0, "level,experience,total_from_level_1,status\n1,,0,reachable\n2,100,100,"},
        {"curve --csv", 0, "\n60,886220,9689020,reachable\n"},
        // Every level, the summarised tail included.
        {"curve --csv --resources " + holes, 0,
         "4,0,,stop\n5,300,,unreachable\n6,-5,,stop\n7,0,,stop\n8,0,,stop\n"},
        {"curve --json --resources " + holes, 0,
         "{\"max_level\":8,\"notes\":[],\"levels\":[\n"
         "  {\"level\":1,\"experience\":null,\"total\":0,\"status\":\"reachable\"},\n"},
        {"curve --json --resources " + holes, 0,
         "  {\"level\":8,\"experience\":0,\"total\":null,\"status\":\"stop\"}\n]}\n"},
        {"curve --resources '" + dir.Path() + "'", 2, "cannot read"},
        {"curve --csv --json", 2, "--csv or --json, not both"},
        {"curve --svg", 2, "--svg needs a value"},
        {"check --log", 2, "levelhost check: unknown option --log"},
    };
    for (const auto& c : cases) {
        std::string output;
        EXPECT_EQ(RunLevelhost(c.arguments, output), c.status) << c.arguments << "\n" << output;
        EXPECT_NE(output.find(c.output), std::string::npos) << c.arguments << "\n" << output;
    }
    // The chart file written by the first case holds exactly one total line.
    EXPECT_EQ(ParseSvg(TempDir::Read(svg))["polyline.series-total"], 1);

    // Arguments are passed one by one here, so the path needs no quoting.
    const testsupport::LevelhostRun log =
        testsupport::RunLevelhostArgs({"curve", "--csv", "--log", "--svg", svg});
    EXPECT_EQ(log.status, 0) << log.err;
    // rfind at position 0 checks that standard output begins with the CSV header, with no chart
    // message before it; --log turns both y axes logarithmic.
    EXPECT_EQ(log.out.rfind("level,experience", 0), 0u) << "CSV alone on standard output";
    EXPECT_EQ(ParseSvg(TempDir::Read(svg))["g.axis axis-y axis-log"], 2);

    // A chart that cannot be written is the only output.
    const testsupport::LevelhostRun missing =
        testsupport::RunLevelhostArgs({"curve", "--svg", "/nonexistent/dir/curve.svg"});
    // A write failure exits with 1 and reports on standard error only, with the system's error
    // text after the path.
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err,
              "levelhost curve: cannot write /nonexistent/dir/curve.svg: No such file or directory\n");
}

}  // namespace
