// levelhost pace: a player played through the real module library with the
// grants of a pace file. Hours against hand calculations, the ends of a run
// (cap, stop, a level without pace, no progress, the hour limit), the checks
// of the pace file, and the command's outputs and exit statuses.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

#include "designer/pace/PaceReport.h"
#include "designer/shared/PaceRun.h"
#include "tests/support/RunLevelhost.h"
#include "tests/support/ResourcesWith.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

using refhost::PaceEnd;
using refhost::PaceResult;
using testsupport::TempDir;

// Every level costs 250: a linear curve.
constexpr const char* kLinear =
    "[PlayerLevelDefine]\nMaxLevel=5\n[PlayerLevelUpgradeExp]\n2=250\n3=250\n4=250\n5=250\n";

// 100 base experience an hour, all from NPC kills of 10: ten kills an hour.
constexpr const char* kKills =
    "[Pace]\nMaxHours=50\n[Levels 1+]\nExpPerHour=100\nNpcShare=100\nNpcGrant=10\n";

struct Fixture {
    TempDir dir;
    Fixture(const std::string& levels, const std::string& pace) {
        testsupport::ResourcesWith(dir, testsupport::BundledResources(),
                                   {{"Rule/LevelDefine.ini", levels}, {"Pace.ini", pace}});
    }
    std::string PacePath() const { return dir.Path() + "Pace.ini"; }
    PaceResult Run() const {
        refhost::PacePlan plan;
        std::string error;
        EXPECT_TRUE(refhost::LoadPaceFile(PacePath(), plan, error)) << error;
        PaceResult result;
        EXPECT_TRUE(refhost::SimulatePace(testpaths::kModuleLibrary, dir.Path(), plan, result, error))
            << error;
        return result;
    }
};

std::vector<double> TotalHours(const PaceResult& result) {
    std::vector<double> hours;
    for (const auto& level : result.levels) hours.push_back(level.totalHours);
    return hours;
}

TEST(Pace, HoursMatchAHandCalculationUnderEachBonus) {
    // Ten kills of 25 an hour.
    constexpr const char* kBigKills =
        "[Pace]\nMaxHours=50\n[Levels 1+]\nExpPerHour=250\nNpcShare=100\nNpcGrant=25\n";
    const struct {
        const char* name;
        const char* pace;
        const char* multipliers;
        std::vector<double> totalHours;  // levels 2..5
    } cases[] = {
        // 25 kills of 10 per level: a level every 2.5 hours.
        {"no bonus", kKills, "", {2.5, 5.0, 7.5, 10.0}},
        // World setting 1.0: the module's multiplier is 2, kills give 20.
        // Level 2 at the 13th kill (260, 10 left), level 3 after 12 more.
        {"world event", kKills, "WorldExpMulNpc=1.0\n", {1.3, 2.5, 3.8, 5.0}},
        // Guild rate 100 (10 %): the module adds 1 to each kill of 10.
        // Level 2 at kill 23 (253, 3 left), level 3 23 kills later (256,
        // 6 left), level 4 after 23 more (259, 9 left), level 5 after 22.
        {"guild area", kKills, "GuildRate=100\n", {2.3, 4.6, 6.9, 9.1}},
        // Anti-addiction state 2 halves the multiplier: kills give 5.
        {"anti-addiction halves", kKills, "AntiAddiction=2\n", {5.0, 10.0, 15.0, 20.0}},
        // Halved kills of 25 give 12, not 13: level 2 at kill 21 (252),
        // then every 21 kills (2, 4, 6 left over).
        {"fractional multiplier", kBigKills, "AntiAddiction=2\n", {2.1, 4.2, 6.3, 8.4}},
    };
    for (const auto& c : cases) {
        const Fixture fixture(kLinear, std::string(c.pace) + "[Multipliers]\n" + c.multipliers);
        const PaceResult result = fixture.Run();
        const std::vector<double> got = TotalHours(result);
        ASSERT_EQ(got.size(), c.totalHours.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.totalHours[i], 1e-9) << c.name << ", level " << i + 2;
        EXPECT_EQ(result.levels.front().cost, 250) << c.name;
        EXPECT_NEAR(result.levels[1].hours, c.totalHours[1] - c.totalHours[0], 1e-9) << c.name;
        EXPECT_EQ(result.end, PaceEnd::Cap) << c.name;
        EXPECT_EQ(result.endLevel, 5) << c.name;
        EXPECT_NEAR(result.endHours, c.totalHours.back(), 1e-9) << c.name;
    }
}

TEST(Pace, TheRunEndsWhereTheModuleStopsThePlayer) {
    const struct {
        const char* name;
        const char* levels;
        std::string pace;
        PaceEnd end;
        int32_t endLevel;
        size_t rows;
        double endHours;
    } cases[] = {
        {"cap", "[PlayerLevelDefine]\nMaxLevel=3\n[PlayerLevelUpgradeExp]\n2=250\n3=250\n", kKills,
         PaceEnd::Cap, 3, 2, 5.0},
        // Level 4 has no entry: the player stays at 3 the moment it arrives.
        {"stop", "[PlayerLevelDefine]\nMaxLevel=6\n[PlayerLevelUpgradeExp]\n2=250\n3=250\n5=250\n6=250\n",
         kKills, PaceEnd::Stop, 3, 2, 5.0},
        {"negative cost", "[PlayerLevelDefine]\nMaxLevel=6\n[PlayerLevelUpgradeExp]\n2=250\n3=-1\n",
         kKills, PaceEnd::Stop, 2, 1, 2.5},
        // Anti-addiction state 3 cuts NPC experience to nothing.
        {"no progress", kLinear, std::string(kKills) + "[Multipliers]\nAntiAddiction=3\n",
         PaceEnd::NoProgress, 1, 0, 1.0},
        {"hour limit", kLinear,
         "[Pace]\nMaxHours=3\n[Levels 1+]\nExpPerHour=100\nNpcShare=100\nNpcGrant=10\n",
         PaceEnd::HourLimit, 2, 1, 3.0},
        {"start at the top", kLinear, std::string(kKills) + "[Pace]\nStartLevel=5\n", PaceEnd::Cap, 5,
         0, 0.0},
    };
    for (const auto& c : cases) {
        const PaceResult result = Fixture(c.levels, c.pace).Run();
        EXPECT_EQ(result.end, c.end) << c.name << ": " << result.EndText();
        EXPECT_EQ(result.endLevel, c.endLevel) << c.name;
        EXPECT_EQ(result.levels.size(), c.rows) << c.name;
        EXPECT_NEAR(result.endHours, c.endHours, 1e-9) << c.name;
    }
}

TEST(Pace, EndTextTellsTheLevelAndTimeTheRunEndedAt) {
    const struct {
        const char* name;
        std::string pace;
        const char* text;
    } cases[] = {
        // The module never lowers a level: a start above MaxLevel stays there.
        {"start above the top", std::string(kKills) + "[Pace]\nStartLevel=9\n",
         "the player starts at level 9, above the top level 5, and gains no level"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Fixture(kLinear, c.pace).Run().EndText(), c.text) << c.name;
}

// A level from the start to the module's MaxLevel that no range covers is
// a typo in the pace file: named before anything is played, as bad input.
TEST(Pace, ALevelWithoutARangeStopsTheRunBeforeItStarts) {
    const std::string pace = "ExpPerHour=100\nNpcShare=100\nNpcGrant=10\n";
    const struct {
        const char* name;
        std::string file;
        const char* error;  // after "<path>: "; "" when the run plays
    } cases[] = {
        {"a gap between ranges", "[Levels 1-2]\n" + pace + "[Levels 4+]\n" + pace,
         "no [Levels a-b] range covers level 3 (below [Levels 4+])"},
        {"ranges ending below MaxLevel", "[Levels 1-2]\n" + pace,
         "no [Levels a-b] range covers levels 3..5 (MaxLevel 5)"},
        {"a gap below the start level", "[Pace]\nStartLevel=3\n[Levels 1-1]\n" + pace + "[Levels 3+]\n" + pace, ""},
        {"ranges reaching MaxLevel", "[Levels 1-5]\n" + pace, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Fixture fixture(kLinear, c.file);
        refhost::PacePlan plan;
        std::string error;
        ASSERT_TRUE(refhost::LoadPaceFile(fixture.PacePath(), plan, error)) << error;
        PaceResult result;
        bool badInput = false;
        const bool played =
            refhost::SimulatePace(testpaths::kModuleLibrary, fixture.dir.Path(), plan, result, error, &badInput);
        EXPECT_EQ(played, *c.error == '\0') << error;
        if (*c.error == '\0') continue;
        EXPECT_EQ(error, fixture.PacePath() + ": " + c.error);
        EXPECT_TRUE(badInput);
    }
}

// The table's last line: the end and the grants made, counted once and in
// the singular for one.
TEST(Pace, TableEndsWithTheEndAndTheGrantsCountedOnce) {
    const struct {
        PaceEnd end;
        uint64_t grants;
        const char* last;
    } cases[] = {
        {PaceEnd::Cap, 1, "the player reaches the top level 3 after 0.50 hours (1 grant)\n"},
        {PaceEnd::Cap, 2, "the player reaches the top level 3 after 0.50 hours (2 grants)\n"},
        {PaceEnd::GrantLimit, refhost::kMaxPaceGrants,
         "the run stops after 20000000 grants at level 3 (0.50 hours)\n"},
    };
    for (const auto& c : cases) {
        PaceResult result;
        result.startLevel = 1;
        result.maxLevel = 3;
        result.endLevel = 3;
        result.endHours = 0.5;
        result.end = c.end;
        result.grants = c.grants;
        const std::string table = refhost::FormatPaceTable(result);
        EXPECT_EQ(table.substr(table.rfind('\n', table.size() - 2) + 1), c.last);
    }
}

TEST(Pace, OneGrantThatBuysSeveralLevelsReachesThemTogether) {
    // Costs of 100 and one activity of 1000 an hour, at the end of the hour:
    // levels 2 to 5 all arrive with it, the leftover is the module's affair.
    const PaceResult result =
        Fixture("[PlayerLevelDefine]\nMaxLevel=5\n[PlayerLevelUpgradeExp]\n2=100\n3=100\n4=100\n5=100\n",
                "[Levels 1+]\nExpPerHour=1000\nActivityShare=100\nActivityGrant=1000\n")
            .Run();
    ASSERT_EQ(result.levels.size(), 4u);
    EXPECT_DOUBLE_EQ(result.levels[0].hours, 1.0);
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(result.levels[i].hours, 0.0);
        EXPECT_DOUBLE_EQ(result.levels[i].totalHours, 1.0);
    }
    EXPECT_EQ(result.grants, 1u);
}

TEST(Pace, KindsShareTheHourAndFractionsCarryOver) {
    // 200 an hour: 100 from kills of 10, 100 from tasks of 200, so one task
    // every second hour, at its end. Task experience ignores anti-addiction:
    // with state 3 only the tasks count, and level 2 (250) comes with the
    // second task, at the end of hour 4. Hours without any gain in between
    // do not end the run while the task has yet to come.
    const PaceResult result =
        Fixture(kLinear,
                "[Multipliers]\nAntiAddiction=3\n[Levels 1+]\nExpPerHour=200\nNpcShare=50\n"
                "NpcGrant=10\nTaskShare=50\nTaskGrant=200\n")
            .Run();
    ASSERT_FALSE(result.levels.empty()) << result.EndText();
    EXPECT_DOUBLE_EQ(result.levels[0].totalHours, 4.0);
}

TEST(Pace, ChartShowsBothPanelsAndWhereTheRunEnds) {
    const struct {
        const char* name;
        const char* levels;
        double xTo;
        std::vector<std::string> bands;
    } cases[] = {
        {"cap", kLinear, 5, {}},
        // Level 4 has no entry: a stop band on 4, levels 4..6 not reached.
        {"stop", "[PlayerLevelDefine]\nMaxLevel=6\n[PlayerLevelUpgradeExp]\n2=250\n3=250\n5=250\n6=250\n",
         6, {"unreached", "stop"}},
        // MaxLevel far above the stop: ten levels past the last one reached.
        {"far top", "[PlayerLevelDefine]\nMaxLevel=5000\n[PlayerLevelUpgradeExp]\n2=250\n", 12,
         {"unreached", "stop"}},
    };
    for (const auto& c : cases) {
        const PaceResult result = Fixture(c.levels, kKills).Run();
        const refhost::chart::Chart chart = refhost::PaceChart(result);
        ASSERT_EQ(chart.panels.size(), 2u) << c.name;
        EXPECT_EQ(chart.panels[0].series[0].runs[0].size(), result.levels.size()) << c.name;
        EXPECT_DOUBLE_EQ(chart.panels[1].series[0].runs[0].back().y, result.levels.back().totalHours) << c.name;
        EXPECT_DOUBLE_EQ(chart.xFrom, 1) << c.name;
        EXPECT_DOUBLE_EQ(chart.xTo, c.xTo) << c.name;
        std::vector<std::string> bands;
        for (const auto& band : chart.bands) bands.push_back(band.cssClass);
        EXPECT_EQ(bands, c.bands) << c.name;
        for (const auto& band : chart.bands) EXPECT_DOUBLE_EQ(band.from, result.endLevel + 1) << c.name;
    }
}

TEST(Pace, PaceFileMistakesAreNamed) {
    const std::string range = "[Levels 1+]\nExpPerHour=100\nNpcShare=100\nNpcGrant=10\n";
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"[Levels 1+]\nExpPerHour=1OO\nNpcShare=100\nNpcGrant=10\n",
         "[Levels 1+] ExpPerHour: \"1OO\" is not a number"},
        {"[Levels 1+]\nExpPerHour=100\nNpcShare=70 ; kills\nNpcGrant=10\n", "\"70 ; kills\" is not a number"},
        // Only plain numbers: the other forms a C reader takes are refused
        // with the line they stand on.
        {"[Levels 1+]\nExpPerHour=0x10\nNpcShare=100\nNpcGrant=10\n",
         "Pace.ini:2: [Levels 1+] ExpPerHour: \"0x10\" is not a number: write digits"},
        {range + "TaskShare=1e1\n", ":5: [Levels 1+] TaskShare: \"1e1\" is not a number"},
        {range + "[Multipliers]\nPrize=inf\n", ":6: [Multipliers] Prize: \"inf\" is not a number"},
        {range + "[Multipliers]\nPrize=.\n", "\".\" is not a number"},
        {range + "[Multipliers]\nPrize=1.5.\n", "\"1.5.\" is not a number"},
        {"[Levels 1+]\nExpPerHour=100\nNpcShare=70\nNpcGrant=10\n", "the shares: add up to 70, not 100"},
        {"[Levels 1+]\nExpPerHour=100\nNpcShare=33.3\nNpcGrant=1\nTaskShare=33.3\nTaskGrant=1\n"
         "ActivityShare=33.3\nActivityGrant=1\n",
         "the shares: add up to 99.9, not 100"},
        {"[Levels 1+]\nExpPerHour=100\nNpcShare=100\n", "NpcGrant: is missing"},
        {"[Levels 1+]\nExpPerHour=100\nNpcShare=100\nNpcGrant=0\n", "NpcGrant: 0 is out of range"},
        {"[Levels 1+]\nExpPerHour=100\nNpcShare=100\nNpcGrant=10\nNpcGrnat=5\n", "NpcGrnat: is not a key"},
        {"[Levels 1+]\nNpcShare=100\nNpcGrant=10\n", "ExpPerHour: is missing"},
        {"[Levels 1+]\nExpPerHour=100\nNpcShare=100\nNpcGrant=10\nnpcgrant=20\n", ":5: [Levels 1+] npcgrant: is given twice"},
        {range + "[Levels 5-9]\nExpPerHour=100\nNpcShare=100\nNpcGrant=10\n", "[Levels 5-9] overlaps [Levels 1+]"},
        {range + "[Level 5-9]\n", ":5: [Level 5-9] is not a section"},
        {range + "[Levels 9-5]\n", "[Levels 9-5] is not a section"},
        {"[Pace]\nStartLevel=1\n", "no level range"},
        {range + "[Pace]\nStartLevel=0\n", "StartLevel: 0 is out of range"},
        {range + "[Multipliers]\nAntiAddiction=4\n", "AntiAddiction: 4 is out of range"},
        {"[Levels 1+]\nExpPerHour=1000000\nNpcShare=100\nNpcGrant=1\n", "more than 100000 grants an hour"},
        // Lines the INI reader drops would otherwise vanish without a word.
        {"\xEF\xBB\xBF[Pace]\nStartLevel=3\n" + range,
         ":1: the file starts with a byte order mark, which hides this line from the reader"},
        {"\xEF\xBB\xBF; a comment behind the mark hides nothing\n;\nStartLevel=3\n" + range,
         ":3: \"StartLevel=3\" is not read: it stands before the first section"},
        {"StartLevel=3\n" + range, ":1: \"StartLevel=3\" is not read: it stands before the first section"},
        {range + "MaxHours 100\n", ":5: \"MaxHours 100\" is not read: it has no '='"},
        {range + "=100\n", ":5: \"=100\" is not read: it has no key before '='"},
        {range + "TaskShare=\n", ":5: \"TaskShare=\" is not read: it has no value after '='"},
        // Told as `check` tells them of the level file; GBK shown decoded.
        {std::string("\xFF\xFE[\0P\0a\0c\0e\0]\0", 14), ": the file is saved as UTF-16LE"},
        {range + "[Pace]\nMaxHours=\xD5\xC5\n", "MaxHours: \"\xE5\xBC\xA0\" is not a number"},
        {range + "\xD5\xC5\n", ":5: \"\xE5\xBC\xA0\" is not read"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        refhost::PacePlan plan;
        std::string error;
        EXPECT_FALSE(refhost::LoadPaceFile(dir.Write("Pace.ini", c.text), plan, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\n" << error;
    }
    std::string error;
    refhost::PacePlan plan;
    EXPECT_FALSE(refhost::LoadPaceFile("/nonexistent/Pace.ini", plan, error));
    EXPECT_NE(error.find("cannot read the pace file /nonexistent/Pace.ini"), std::string::npos);
}

TEST(Pace, CommandPrintsTableCsvJsonAndExitStatuses) {
    const Fixture fixture(kLinear, kKills);
    using testsupport::RunLevelhostArgs;
    const auto csv = RunLevelhostArgs({"pace", "--resources", fixture.dir.Path(), fixture.PacePath(), "--csv"});
    EXPECT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out,
              "level,cost,hours,total_hours\n2,250,2.5000,2.5000\n3,250,2.5000,5.0000\n"
              "4,250,2.5000,7.5000\n5,250,2.5000,10.0000\n");
    const auto table = RunLevelhostArgs({"pace", "--resources", fixture.dir.Path(), fixture.PacePath()});
    EXPECT_NE(table.out.find("        5           250        2.50         10.00\n"), std::string::npos)
        << table.out;
    EXPECT_NE(table.out.find("the player reaches the top level 5 after 10.00 hours (100 grants)"),
              std::string::npos)
        << table.out;
    const auto json = RunLevelhostArgs({"pace", "--json", "--resources=" + fixture.dir.Path(), fixture.PacePath()});
    EXPECT_NE(json.out.find("{\"start_level\":1,\"max_level\":5,\"levels\":[{\"level\":2,\"cost\":250,"
                            "\"hours\":2.5000,\"total_hours\":2.5000},"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"end\":{\"reason\":\"cap\",\"level\":5,\"hours\":10.0000,"), std::string::npos);

    const std::string svgPath = fixture.dir.Path() + "pace.svg";
    const auto svg = RunLevelhostArgs({"pace", "--resources", fixture.dir.Path(), fixture.PacePath(), "--svg", svgPath});
    EXPECT_EQ(svg.status, 0) << svg.err;
    EXPECT_NE(svg.out.find("chart written to " + svgPath), std::string::npos);
    TiXmlDocument document;
    document.Parse(TempDir::Read(svgPath).c_str());
    EXPECT_FALSE(document.Error()) << document.ErrorDesc();
    ASSERT_NE(document.RootElement(), nullptr);
    EXPECT_STREQ(document.RootElement()->Value(), "svg");

    TempDir empty;
    const testsupport::LevelhostFailure failures[] = {
        {{"pace"}, 2, "give exactly one pace file"},
        {{"pace", "--resources", fixture.dir.Path(), fixture.PacePath(), "--svg", empty.Path() + "no/such/dir.svg"},
         1, "cannot write"},
        {{"pace", fixture.PacePath(), "--csv", "--json"}, 2, "exclude each other"},
        {{"pace", fixture.PacePath(), "--bogus"}, 2, "unknown option --bogus"},
        {{"pace", empty.Path() + "none.ini"}, 2, "cannot read the pace file"},
        {{"pace", "--resources", empty.Path(), fixture.PacePath()}, 2, "Rule/LevelDefine.ini"},
        {{"pace", "--module", "/nonexistent/lib.so", "--resources", fixture.dir.Path(), fixture.PacePath()},
         1, "cannot load module"},
    };
    for (const auto& failure : failures) EXPECT_EQ(testsupport::CheckLevelhostFailure(failure), "");
}

}  // namespace
