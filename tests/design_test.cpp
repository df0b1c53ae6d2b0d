// levelhost design: target hours in, a level file out, played back through
// the real module library. Costs against hand calculations (one kind of
// grant, each shape, ranges, rounding), every error of the target file with
// its line, the refusal to overwrite, and round trips: the written file
// played by `pace` gives each level its target hours within the allowance.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "designer/design/DesignCommand.h"
#include "designer/design/DesignFolder.h"
#include "designer/shared/PaceFile.h"
#include "tests/support/RunLevelhost.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

using refhost::DesignOptions;
using testsupport::TempDir;

// 100 base experience an hour, all from NPC kills of 10: ten kills an hour.
constexpr const char* kKills =
    "[Pace]\nMaxHours=1000\n[Levels 1+]\nExpPerHour=100\nNpcShare=100\nNpcGrant=10\n";

// Path of the bundled resources folder in the source tree, with a trailing slash. It is the
// design's base, and the bundled target and pace files are read from it.
std::string Resources() { return std::string(testpaths::kSourceDir) + "/resources/"; }

// Holds a fresh temporary folder and the options for one design run. The target text is always
// written to Target.ini there, and output goes to its out/ folder.
struct Fixture {
    TempDir dir;
    DesignOptions options;

    Fixture(const std::string& target, const std::string& pace) {
        options.module = testpaths::kModuleLibrary;
        options.target = dir.Write("Target.ini", target);
        // Pace text that contains '[' is written to Pace.ini. Anything else is taken as a path to
        // an existing pace file, such as the bundled DefaultPace.ini.
        options.pace = pace.find('[') == std::string::npos ? pace : dir.Write("Pace.ini", pace);
        options.out = dir.Path() + "out/";
        options.base = Resources();
    }
    // Designs the curve without writing it.
    refhost::Designed Design(std::string* failure = nullptr) const {
        refhost::Designed designed;
        std::string error;
        // These tests treat a status of -1 from DesignCurve as success. When a failure pointer is
        // given, the status goes unchecked and the error text is handed back for the caller to
        // match. Without one, any other status fails the test and prints the error.
        const int status = refhost::DesignCurve(options, designed, error);
        if (failure != nullptr) *failure = error;
        else EXPECT_EQ(status, -1) << error;
        return designed;
    }
    int Run(std::string* out = nullptr, std::string* err = nullptr) const {
        char* outText = nullptr;
        char* errText = nullptr;
        size_t outSize = 0, errSize = 0;
        // open_memstream gives FILE streams backed by growing buffers, so RunDesign's output can
        // be compared as strings.
        FILE* outStream = open_memstream(&outText, &outSize);
        FILE* errStream = open_memstream(&errText, &errSize);
        const int status = refhost::RunDesign(options, outStream, errStream);
        // The buffer pointers and sizes are final only after fclose, so the streams are closed
        // before the assign. The stream allocated the buffers, and free releases them.
        std::fclose(outStream);
        std::fclose(errStream);
        if (out != nullptr) out->assign(outText, outSize);
        if (err != nullptr) err->assign(errText, errSize);
        std::free(outText);
        std::free(errText);
        return status;
    }
};

// Costs come in the order of designed.costs.levels, which the cases read as levels 2 to MaxLevel.
std::vector<int64_t> Costs(const refhost::Designed& designed) {
    std::vector<int64_t> costs;
    for (const auto& level : designed.costs.levels) costs.push_back(level.cost);
    return costs;
}

TEST(Design, CostsMatchAHandCalculation) {
    const struct {
        const char* name;
        const char* target;
        const char* multipliers;
        std::vector<int64_t> costs;  // levels 2..MaxLevel
    } cases[] = {
        // 100 experience an hour: 2.5 hours a level cost 250.
        {"linear", "[Design]\nMaxLevel=5\nTotalHours=10\nShape=linear\n", "", {250, 250, 250, 250}},
        // A world event doubles each kill: twice the experience in the same hours.
        {"linear, world event", "[Design]\nMaxLevel=5\nTotalHours=10\n", "WorldExpMulNpc=1.0\n", {500, 500, 500, 500}},
        // Anti-addiction halves each kill to 5.
        {"linear, anti-addiction", "[Design]\nMaxLevel=3\nTotalHours=4\n", "AntiAddiction=2\n", {100, 100}},
        // Guild rate 100 (10 %): the module adds 1 to each kill of 10.
        {"linear, guild area", "[Design]\nMaxLevel=3\nTotalHours=4\n", "GuildRate=100\n", {220, 220}},
        // Hours 1, 2, 4.
        {"geometric", "[Design]\nMaxLevel=4\nTotalHours=7\nShape=geometric\nGrowth=2\n", "", {100, 200, 400}},
        // Hours 1, 4, 9: level L takes (L-1)^2 parts.
        {"power", "[Design]\nMaxLevel=4\nTotalHours=14\nShape=Power\nExponent=2\n", "", {100, 400, 900}},
        {"ranges", "[Design]\nMaxLevel=5\n[Hours]\n2-3=1\n4=0.5\n5=3\n", "", {100, 100, 50, 300}},
        // Two digits: 123 is 120, and 1.55 hours (155) 160.
        {"rounding", "[Design]\nMaxLevel=4\nRound=2\n[Hours]\n2-3=1.23\n4=1.55\n", "", {120, 120, 160}},
        // Levels shorter than a kill still cost at least 1.
        {"shorter than a grant", "[Design]\nMaxLevel=4\n[Hours]\n2-4=0.001\n", "", {1, 1, 1}},
    };
    for (const auto& c : cases) {
        // The [Multipliers] header is always appended, and it stays empty when the case gives
        // none.
        const Fixture fixture(c.target, std::string(kKills) + "[Multipliers]\n" + c.multipliers);
        EXPECT_EQ(Costs(fixture.Design()), c.costs) << c.name;
    }
}

TEST(Design, RoundsToSignificantDigits) {
    const struct {
        int64_t value;
        int digits;
        int64_t rounded;
    } cases[] = {{11873, 2, 12000}, {11873, 1, 10000}, {949, 1, 900}, {950, 1, 1000},
                 {7, 3, 7},         {4, 1, 4},         {2147483647, 9, 2147483650}};
    // Rounding goes half up at the last kept digit: 949 to one digit is 900, while 950 becomes
    // 1000. A value with no more digits than asked stays as it is (7 at 3 digits). 2147483647 at 9
    // digits becomes 2147483650, which is beyond 32 bits.
    for (const auto& c : cases) EXPECT_EQ(refhost::RoundToDigits(c.value, c.digits), c.rounded) << c.value;
}

TEST(Design, EveryTargetErrorNamesFileAndLine) {
    const struct {
        const char* target;
        const char* error;  // after "Target.ini"
    } cases[] = {
        {"[Design]\nMaxLevel=60\nTotalHours=18O\n", ":3: TotalHours: \"18O\" is not a number"},
        {"[Design]\nMaxLevel=6O\nTotalHours=180\n", ":2: MaxLevel: \"6O\" is not a whole number"},
        {"[Design]\nMaxLevel=1\nTotalHours=180\n", ":2: MaxLevel: 1 is out of range (2 to 10000000)"},
        {"[Design]\nMaxLevl=60\n", ":2: \"MaxLevl\" is not a key of [Design]"},
        {"[Design]\nMaxLevel=60\nmaxlevel=70\n", ":3: maxlevel is given again (first at line 2)"},
        {"[Design]\nMaxLevel=60\nTotalHours 180\n", ":3: \"TotalHours 180\" is not read: it has no '='"},
        {"[Design]\nMaxLevel=9\n[Hourz]\n2-9=1\n", ":3: \"[Hourz]\" is not a section of a target file"},
        {"[Design]\nTotalHours=10\n", ":1: [Design] has no MaxLevel"},
        {"[Design]\nMaxLevel=9\n", ":1: no hours: give TotalHours and a Shape"},
        {"[Design]\nMaxLevel=9\nShape=cubic\nTotalHours=10\n", ":3: Shape: \"cubic\" is not a shape"},
        {"[Design]\nMaxLevel=9\nShape=geometric\nTotalHours=10\n", ":3: Shape=geometric needs Growth"},
        {"[Design]\nMaxLevel=9\nShape=power\nTotalHours=10\n", ":3: Shape=power needs Exponent"},
        {"[Design]\nMaxLevel=9\nTotalHours=10\nGrowth=1.1\n", ":4: Growth belongs to Shape=geometric"},
        {"[Design]\nMaxLevel=9\nShape=geometric\nGrowth=-1\nTotalHours=1\n", ":4: Growth: -1 is not above 0"},
        {"[Design]\nMaxLevel=9\nShape=linear\n", ":3: a shape needs TotalHours"},
        {"[Design]\nMaxLevel=9\nTotalHours=0\n", ":3: TotalHours: 0 is not above 0"},
        // Level 2 would get 1e-1000 of the total: the shape cannot spread it.
        {"[Design]\nMaxLevel=100\nTotalHours=10\nShape=geometric\nGrowth=10000000000\n",
         ":5: this shape cannot spread TotalHours=10 over levels 2..100: level 2 would take no time"},
        {"[Design]\nMaxLevel=9\nTotalHours=10\n[Hours]\n2-9=1\n", ":3: give either a shape"},
        {"[Design]\nMaxLevel=9\n[Hours]\n2-3=1\n6-9=1\n", ":3: [Hours] gives no hours for levels 4..5"},
        {"[Design]\nMaxLevel=9\n[Hours]\n2-8=1\n", ":3: [Hours] gives no hours for level 9"},
        {"[Design]\nMaxLevel=9\n[Hours]\n2-5=1\n5-9=1\n", ":5: level 5 is given again (first at line 4)"},
        {"[Design]\nMaxLevel=9\n[Hours]\n1-9=1\n", ":4: level 1: hours start at level 2"},
        {"[Design]\nMaxLevel=9\n[Hours]\n2-10=1\n", ":4: level 10 is above MaxLevel 9"},
        {"[Design]\nMaxLevel=9\n[Hours]\n2-x=1\n", ":4: \"2-x\" is not a level (11) or a range of levels"},
        {"[Design]\nMaxLevel=9\n[Hours]\n2-9=0\n", ":4: [Hours] 2-9: 0 is not above 0"},
        {"[Design]\nMaxLevel=9\n[Hours]\n2-9=-0.5\n", ":4: [Hours] 2-9: -0.5 is not above 0"},
        {"[Design]\nMaxLevel=9\nRound=0\n[Hours]\n2-9=1\n", ":3: Round: 0 is out of range (1 to 9)"},
        {"; only a comment\n", ": no section [Design] with MaxLevel"},
    };
    for (const auto& c : cases) {
        const Fixture fixture(c.target, kKills);
        refhost::DesignTarget target;
        std::string error;
        EXPECT_FALSE(refhost::LoadDesignTarget(fixture.options.target, target, error)) << c.target;
        // rfind starting at position 0 can match only there, so this is a prefix test, and the
        // message may go on after the expected text.
        EXPECT_EQ(error.rfind(fixture.options.target + c.error, 0), 0u) << c.target << "\n" << error;
    }
}

// These pace files are refused only once a design is attempted. The causes are a start above level
// 1, a gap in the level ranges, a MaxHours below the target's total, ranges that yield no
// experience, and a cost too large for the module. For that last case, 3 hours at 10^9 an hour is
// 3000000000, which is over 2147483647.
TEST(Design, APaceThatCannotPlayTheTargetIsRefused) {
    const struct {
        const char* target;
        const char* pace;
        const char* error;
    } cases[] = {
        {"[Design]\nMaxLevel=5\nTotalHours=10\n", "[Pace]\nStartLevel=2\n[Levels 1+]\nExpPerHour=100\nNpcShare=100\nNpcGrant=10\n",
         "starts the player at level 2"},
        {"[Design]\nMaxLevel=5\nTotalHours=10\n", "[Levels 1-3]\nExpPerHour=100\nNpcShare=100\nNpcGrant=10\n",
         "no pace for level 4"},
        {"[Design]\nMaxLevel=5\nTotalHours=100\n", "[Pace]\nMaxHours=50\n[Levels 1+]\nExpPerHour=100\nNpcShare=100\nNpcGrant=10\n",
         "more than the pace file's MaxHours 50.00"},
        {"[Design]\nMaxLevel=5\nTotalHours=10\n", "[Multipliers]\nAntiAddiction=3\n[Levels 1+]\nExpPerHour=100\nNpcShare=100\nNpcGrant=10\n",
         "[Levels 1+] of the pace file brings no experience"},
        {"[Design]\nMaxLevel=3\n[Hours]\n2=1\n3=3\n",
         "[Levels 1+]\nExpPerHour=1000000000\nNpcShare=100\nNpcGrant=10000000\n",
         "level 3 would cost 3000000000 experience, more than the module holds"},
    };
    for (const auto& c : cases) {
        const Fixture fixture(c.target, c.pace);
        std::string error;
        // Only part of the error text is matched, because the full message wraps these phrases.
        fixture.Design(&error);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// The written file played by `pace`: every level where the walk expects it,
// and so within the allowance of its target.
void ExpectRoundTrip(const Fixture& fixture, const char* name) {
    // WriteAndPlay writes the designed files into the out folder, plays them back with the pace
    // file and fills designed.run; -1 means success. Each played level must match the design's
    // expected hours up to EXPECT_DOUBLE_EQ's few units in the last place. It must also stay
    // within its allowance of the target, with 1e-9 of slack for floating-point rounding.
    refhost::Designed designed = fixture.Design();
    std::string error;
    ASSERT_EQ(refhost::WriteAndPlay(fixture.options, designed, error), -1) << name << ": " << error;
    const auto& levels = designed.costs.levels;
    ASSERT_EQ(designed.run.levels.size(), levels.size()) << name;
    double target = 0.0, played = 0.0;
    for (size_t i = 0; i < levels.size(); ++i) {
        const double hours = designed.run.levels[i].hours;
        EXPECT_DOUBLE_EQ(hours, levels[i].expectedHours) << name << ", level " << levels[i].level;
        EXPECT_LE(std::fabs(hours - levels[i].targetHours), levels[i].allowedHours + 1e-9)
            << name << ", level " << levels[i].level;
        target += levels[i].targetHours;
        played += hours;
    }
    // The totals use the last level's allowance as their tolerance, so small per-level differences
    // must not add up beyond it.
    EXPECT_NEAR(played, target, levels.back().allowedHours) << name;
}

TEST(Design, PlayedBackEachLevelTakesItsTargetHours) {
    // Given as a path: the name contains no '[', so Fixture does not write it out as text.
    const std::string bundledPace = Resources() + "Pace/DefaultPace.ini";
    // The bonuses the module applies: a world event and the prize on NPC
    // kills, a task bonus, the guild's area bonus, and anti-addiction
    // halving all but tasks.
    const std::string withBonuses =
        "[Multipliers]\nWorldExpMulNpc=0.5\nPrize=0.5\nPlayerExpMulTask=0.25\nGuildRate=75\nAntiAddiction=2\n"
        "[Levels 1-29]\nExpPerHour=12000\nNpcShare=70\nNpcGrant=45\nTaskShare=30\nTaskGrant=700\n"
        "[Levels 30+]\nExpPerHour=50000\nNpcShare=50\nNpcGrant=200\nTaskShare=30\nTaskGrant=5000\n"
        "ActivityShare=20\nActivityGrant=9000\n";
    const struct {
        const char* name;
        std::string target;
        std::string pace;
    } cases[] = {
        {"bundled target and pace", testsupport::TempDir::Read(Resources() + "Design/DefaultTarget.ini"), bundledPace},
        {"geometric, bonuses and anti-addiction",
         "[Design]\nMaxLevel=80\nTotalHours=400\nShape=geometric\nGrowth=1.06\n", withBonuses},
        {"ranges, AFK farming",
         "[Design]\nMaxLevel=20\n[Hours]\n2-10=0.25\n11-19=1.5\n20=6\n",
         "[Levels 1+]\nExpPerHour=5000\nNpcShare=50\nNpcGrant=40\nAfkShare=50\nAfkGrant=700\n"},
    };
    // Each case builds its own Fixture, so no two cases share a temporary folder or an out folder.
    for (const auto& c : cases) ExpectRoundTrip(Fixture(c.target, c.pace), c.name);
}

TEST(Design, TheBundledTargetTakesAsLongAsTheBundledCurve) {
    const Fixture fixture(testsupport::TempDir::Read(Resources() + "Design/DefaultTarget.ini"),
                          Resources() + "Pace/DefaultPace.ini");
    refhost::Designed designed = fixture.Design();
    std::string error;
    ASSERT_EQ(refhost::WriteAndPlay(fixture.options, designed, error), -1) << error;
    // The bundled pace is also simulated on its own. The design from the bundled target must stop
    // at the cap, within 1 % of the hours the bundled pace takes to get there.
    refhost::PacePlan plan;
    refhost::PaceResult bundled;
    ASSERT_TRUE(refhost::LoadPaceFile(fixture.options.pace, plan, error)) << error;
    ASSERT_TRUE(refhost::SimulatePace(testpaths::kModuleLibrary, Resources(), plan, bundled, error)) << error;
    EXPECT_EQ(designed.run.end, refhost::PaceEnd::Cap);
    EXPECT_NEAR(designed.run.endHours, bundled.endHours, 0.01 * bundled.endHours);
}

TEST(Design, AnExistingLevelFileIsReplacedOnlyWithForce) {
    Fixture fixture("[Design]\nMaxLevel=5\nTotalHours=10\n", kKills);
    const std::string old = "[PlayerLevelDefine]\nMaxLevel=3\n";
    // A level file already sits where the design would write one. The first Run must therefore
    // refuse with status 2, print the exact message on the error stream and nothing on standard
    // output, and leave the old file unchanged.
    const std::string path = fixture.dir.Write("out/Rule/LevelDefine.ini", old);
    std::string out, err;
    EXPECT_EQ(fixture.Run(&out, &err), 2);
    EXPECT_EQ(err, "levelhost design: " + path + " exists: give --force to replace it\n");
    EXPECT_EQ(out, "");
    EXPECT_EQ(TempDir::Read(path), old);
    // Nothing else was written either.
    EXPECT_EQ(TempDir::Read(fixture.dir.Path() + "out/Struct/LevelSystem.xml"), "");

    // With force set, the same options succeed. MaxLevel=5 over 10 hours with kKills gives 250 for
    // each of levels 2..5, as in the linear cost case. The run's output ends with the check of the
    // four written files.
    fixture.options.force = true;
    EXPECT_EQ(fixture.Run(&out, &err), 0) << err;
    const std::string written = TempDir::Read(path);
    EXPECT_NE(written.find("Target.ini"), std::string::npos) << written;  // the header names the target
    EXPECT_NE(written.find("\n2=250\n3=250\n4=250\n5=250\n"), std::string::npos) << written;
    EXPECT_NE(out.find("every level is within its allowance of the target"), std::string::npos) << out;
    EXPECT_NE(out.find("levelhost check: 4 files, no findings"), std::string::npos) << out;
}

TEST(Design, AFolderWithTheGamesFilesKeepsThem) {
    Fixture fixture("[Design]\nMaxLevel=3\nTotalHours=2\n", kKills);
    const std::string script = "function on_levelup(player, old_level, new_level) end\n";
    // An existing script in the out folder must survive the design. designed.copied must list
    // exactly these two paths, in this order.
    fixture.dir.Write("out/Player/Player.lua", script);
    refhost::Designed designed = fixture.Design();
    std::string error;
    ASSERT_EQ(refhost::WriteAndPlay(fixture.options, designed, error), -1) << error;
    EXPECT_EQ(TempDir::Read(fixture.dir.Path() + "out/Player/Player.lua"), script);
    EXPECT_EQ(designed.copied, (std::vector<std::string>{"Struct/LevelSystem.xml", "FarmAFK/FarmAFKC_CalcConsume.lua"}));
}

TEST(Design, TheCommandLine) {
    TempDir dir;
    const std::string target = dir.Write("Target.ini", "[Design]\nMaxLevel=4\n[Hours]\n2-3=1\n4=2\n");
    const std::string pace = dir.Write("Pace.ini", kKills);
    const std::string out = dir.Path() + "out";
    const std::string module = testpaths::kModuleLibrary;
    const std::string current = Resources();

    // Levels 2 and 3 take 1 hour each and level 4 takes 2, at 100 experience an hour. That gives
    // costs of 100, 100 and 200, and playback matches every target exactly.
    auto run = testsupport::RunLevelhostArgs({"design", "--module", module, target, "--pace", pace, "--out", out,
                                              "--resources", current, "--csv"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "level,cost,target_hours,played_hours,difference,allowed_hours,within\n"
              "2,100,1.0000,1.0000,0.0000,0.2000,true\n"
              "3,100,1.0000,1.0000,0.0000,0.2000,true\n"
              "4,200,2.0000,2.0000,0.0000,0.2000,true\n");

    // The first run has already written the out folder, so this run needs --force. The JSON is
    // checked by fragments, one of them the report line showing MaxLevel going from 60 to 4.
    run = testsupport::RunLevelhostArgs({"design", "--module", module, target, "--pace", pace, "--out", out,
                                         "--resources", current, "--json", "--force"});
    EXPECT_EQ(run.status, 0) << run.err;
    for (const char* part : {"\"max_level\":4,\"copied\":[],\"levels\":[{\"level\":2,\"cost\":100,",
                             "\"misses\":[]", "\"check\":{\"status\":0,", "MaxLevel: 60 -> 4"})
        EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;

    // Each failure gives the arguments, the expected exit status 2 and part of the message. An
    // empty string from CheckLevelhostFailure counts as a pass. The second entry gives --resources
    // as the out folder plus a trailing slash, and it must still be recognised as the same folder.
    for (const testsupport::LevelhostFailure& failure : std::vector<testsupport::LevelhostFailure>{
             {{"design", target, "--pace", pace, "--out", out}, 2, "exists: give --force to replace it"},
             {{"design", target, "--pace", pace, "--out", out, "--resources", out + "/", "--force"}, 2,
              "--out and --resources name the same folder"},
             {{"design", dir.Path() + "none.ini", "--pace", pace, "--out", out, "--force"}, 2,
              "cannot read the target file"},
         })
        EXPECT_EQ(testsupport::CheckLevelhostFailure(failure), "");
}

}  // namespace
