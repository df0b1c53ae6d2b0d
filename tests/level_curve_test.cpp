// levelhost curve: the curve as the module loads it (stops, reachability,
// totals, the cut tail), its table, the SVG as well-formed XML with both
// series and the stops marked, and the command's exit statuses.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <map>
#include <string>
#include <vector>

#include "refhost/lib/LevelCurve.h"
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

TEST(LevelCurve, StopsCutTheWayAndTheEmptyTailIsSummarised) {
    const LevelCurve curve = Load(kHoles);
    EXPECT_EQ(curve.maxLevel, 8);
    EXPECT_EQ(curve.unlistedFrom, 8);  // level 7 is the tail's first stop, 8 is summarised
    struct Row {
        int32_t cost;
        bool stop, reachable;
        int64_t total;
    };
    const Row expected[] = {{0, false, true, 0},    {100, false, true, 100}, {200, false, true, 300},
                            {0, true, false, 0},    {300, false, false, 0},  {-5, true, false, 0},
                            {0, true, false, 0}};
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
    EXPECT_EQ(steep.levels.back().total, int64_t{2} * 2147483647);
}

TEST(LevelCurve, WhatTheModuleSaidAndMissingFiles) {
    const LevelCurve refused = Load("[PlayerLevelDefine]\nMaxLevel=-7\n");
    EXPECT_EQ(refused.maxLevel, 100);
    ASSERT_EQ(refused.notes.size(), 1u);
    EXPECT_NE(refused.notes[0].find("MaxLevel -7 refused"), std::string::npos);
    EXPECT_NE(refhost::FormatCurveTable(refused).find("note: the module said:"), std::string::npos);

    EXPECT_TRUE(Load("[PlayerLevelDefine]\nMaxLevel=0\n").levels.empty());

    TempDir empty;
    LevelCurve curve;
    std::string error;
    EXPECT_EQ(refhost::LoadLevelCurve(testpaths::kModuleLibrary, empty.Path(), curve, error),
              refhost::CurveLoad::NoFile);
    EXPECT_EQ(error, "cannot read " + empty.Path() + "Rule/LevelDefine.ini");
}

TEST(LevelCurve, TableRows) {
    const std::string table = refhost::FormatCurveTable(Load(kHoles));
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
    EXPECT_NE(runs.find("     3..7             0"), std::string::npos) << runs;
}

// Elements by their class attribute, over the whole document.
void CountClasses(const TiXmlElement& element, std::map<std::string, int>& counts) {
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
    if (root == nullptr) return counts;
    EXPECT_STREQ(root->Value(), "svg");
    EXPECT_STREQ(root->Attribute("xmlns"), "http://www.w3.org/2000/svg");
    CountClasses(*root, counts);
    return counts;
}

TEST(LevelCurve, SvgIsWellFormedWithAxesBothSeriesAndStops) {
    const struct {
        const char* name;
        std::string ini;
        int costLines, totalLines, stops;
    } cases[] = {
        // Cost line 2..3 and the lone level 5 (a dot); total 1..3; stops 4, 6..7.
        {"holes", kHoles, 2, 1, 2},
        {"bundled", TempDir::Read(std::string(testpaths::kSourceDir) + "/resources/Rule/LevelDefine.ini"),
         1, 1, 0},
        {"no levels", "[PlayerLevelDefine]\nMaxLevel=0\n", 0, 0, 0},
        // All 100 levels cost 0: level 1 alone is reachable, level 2 is the stop.
        {"refused MaxLevel", "[PlayerLevelDefine]\nMaxLevel=-7\n", 0, 1, 1},
    };
    for (const auto& c : cases) {
        const std::string svg = refhost::RenderCurveSvg(Load(c.ini));
        std::map<std::string, int> counts = ParseSvg(svg);
        EXPECT_EQ(counts["polyline.series-cost"], c.costLines) << c.name;
        EXPECT_EQ(counts["polyline.series-total"], c.totalLines) << c.name;
        EXPECT_EQ(counts["rect.stop"], c.stops) << c.name;
        EXPECT_EQ(counts["text.axis-title"], 3) << c.name;
        for (const char* axis : {"g.axis axis-cost", "g.axis axis-total", "g.axis axis-level"})
            EXPECT_EQ(counts[axis], 1) << c.name << " " << axis;
        EXPECT_EQ(svg.find_first_of("\x80\xFF"), std::string::npos) << c.name;
        EXPECT_EQ(svg.find("nan"), std::string::npos) << c.name;
    }
}

int RunLevelhost(const std::string& arguments, std::string& output) {
    testsupport::LevelhostRun run = testsupport::RunLevelhost(arguments);
    output = run.out;
    return run.status;
}

TEST(LevelCurve, CommandLine) {
    TempDir dir;
    const std::string svg = dir.Path() + "curve.svg";
    const struct {
        std::string arguments;
        int status;
        const char* output;
    } cases[] = {
        {"curve --svg '" + svg + "'", 0, "chart written to"},
        {"curve", 0, "       60        886220             9689020\n"},
        {"curve --resources '" + dir.Path() + "'", 2, "cannot read"},
        {"curve --svg /nonexistent/dir/curve.svg", 1, "cannot write /nonexistent/dir/curve.svg"},
        {"curve --json", 2, "unknown argument for curve: --json"},
        {"curve --svg", 2, "--svg needs a value"},
    };
    for (const auto& c : cases) {
        std::string output;
        EXPECT_EQ(RunLevelhost(c.arguments, output), c.status) << c.arguments << "\n" << output;
        EXPECT_NE(output.find(c.output), std::string::npos) << c.arguments << "\n" << output;
    }
    EXPECT_EQ(ParseSvg(TempDir::Read(svg))["polyline.series-total"], 1);
}

}  // namespace
