// Reloading the level table on a live game ("zo_reload_level_table"): a clean
// read replaces the table; a missing file, a refused MaxLevel or a file that
// would freeze players keeps it unless forced; players already online follow
// the new table at their next change.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Utility/VarList.h"
#include "tests/level_fixture.h"
#include "tests/support/ResourcesWith.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

using leveltest::LevelWorld;
using refhost::EventKind;
using refhost::Value;

constexpr const char* kLevelFile = "Rule/LevelDefine.ini";

// The level test data (M = 10, U(1..9) = 10, 20, 40, 60, 100, 200, 300, 400,
// 500) in a folder of its own, so a test can change the level file.
struct ReloadWorld {
    testsupport::TempDir dir;
    LevelWorld world;

    explicit ReloadWorld(bool nested = true) : world(Copy(dir)) {
        world.siblings().critical.SetDeliverNested(nested);
        world.Start();
    }
    static std::string Copy(const testsupport::TempDir& dir) {
        return testsupport::ResourcesWith(dir, leveltest::LevelData());
    }
    // Calls the script function as a game-master script would; its answer
    // ("1" or "0"), or "none".
    std::string Reload() {
        CVarList args;
        CVarList results;
        EXPECT_TRUE(world.kernel().CallFunction("zo_reload_level_table", args, &results));
        return results.GetCount() == 1 ? Value::FromList(results, 0).ToText() : "none";
    }
    std::vector<uint32_t> Costs() {
        std::vector<uint32_t> costs;
        for (int32_t level = 1; level < world.api().GetMaxLevel(); ++level)
            costs.push_back(world.api().GetUpgradeExp(level));
        return costs;
    }
};

const std::vector<uint32_t> kTestCosts = {10, 20, 40, 60, 100, 200, 300, 400, 500};

TEST(LevelReload, CleanReadReplacesTheTable) {
    ReloadWorld live;
    live.dir.Write(kLevelFile, "[PlayerLevelDefine]\nMaxLevel=4\n[PlayerLevelUpgradeExp]\n2=7\n3=8\n4=9\n");
    EXPECT_EQ(live.Reload(), "1");
    EXPECT_EQ(live.world.api().GetMaxLevel(), 4);
    EXPECT_EQ(live.Costs(), (std::vector<uint32_t>{7, 8, 9}));
    EXPECT_EQ(live.world.module.LevelTable(), (std::vector<uint32_t>{0, 0, 7, 8, 9}));
    EXPECT_EQ(live.world.transcript().Size(), 0u) << "nothing reported, no player touched";

    // The queries of the scripts answer from the new table too.
    CVarList results;
    ASSERT_TRUE(live.world.kernel().RunLua("return zo_role_max_level(), zo_role_upgrade_exp(3)", &results));
    EXPECT_EQ(results.IntVal(0), 4);
    EXPECT_EQ(results.IntVal(1), 9);

    // A signed integer is a plain one.
    live.dir.Write(kLevelFile, "[PlayerLevelDefine]\nMaxLevel=+3\n[PlayerLevelUpgradeExp]\n2=5\n3=6\n");
    EXPECT_EQ(live.Reload(), "1");
    EXPECT_EQ(live.Costs(), (std::vector<uint32_t>{5, 6}));
}

TEST(LevelReload, MissingFileOrRefusedMaxLevelKeepsTheOldTable) {
    struct Case {
        const char* name;
        const char* file;  // null: no file
        std::string echo;
    };
    const Case cases[] = {
        {"no file", nullptr, "No found file: <dir>Rule\\LevelDefine.ini"},
        {"MaxLevel below -1", "[PlayerLevelDefine]\nMaxLevel=-2\n[PlayerLevelUpgradeExp]\n2=1\n",
         "MaxLevel -2 refused"},
        {"MaxLevel too large", "[PlayerLevelDefine]\nMaxLevel=10000001\n", "MaxLevel 10000001 refused"},
        {"MaxLevel beyond 32 bits", "[PlayerLevelDefine]\nMaxLevel=99999999999\n",
         "MaxLevel 99999999999 refused"},
        // Start-up reads these as 0 and 60; live, 0 would cut every player's
        // experience at the next grant.
        {"MaxLevel with a letter O", "[PlayerLevelDefine]\nMaxLevel=O60\n[PlayerLevelUpgradeExp]\n2=1\n",
         "MaxLevel O60 refused"},
        {"MaxLevel with junk after the digits", "[PlayerLevelDefine]\nMaxLevel=60x\n",
         "MaxLevel 60x refused"},
        {"a sign apart from its digits", "[PlayerLevelDefine]\nMaxLevel=+ 60\n", "MaxLevel + 60 refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReloadWorld live;
        if (c.file != nullptr)
            live.dir.Write(kLevelFile, c.file);
        else
            std::filesystem::remove(live.dir.Path() + kLevelFile);
        EXPECT_EQ(live.Reload(), "0");
        EXPECT_EQ(live.world.api().GetMaxLevel(), 10);
        EXPECT_EQ(live.Costs(), kTestCosts);
        std::string echo = c.echo;
        if (echo.find("<dir>") != std::string::npos) echo.replace(echo.find("<dir>"), 5, live.dir.Path());
        EXPECT_EQ(live.world.transcript().Texts(EventKind::Echo),
                  std::vector<std::string>{"[Error]LevelSystem::ReloadLevelTable: " + echo +
                                           "; the level table is kept"});
    }
}

TEST(LevelReload, ArgumentsAreRefused) {
    struct Case {
        const char* call;
        const char* error;
    };
    const Case cases[] = {
        {"return zo_reload_level_table(true, true)", "zo_reload_level_table argument number error"},
        {"return zo_reload_level_table('yes')", "zo_reload_level_table argument 1 not bool"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        ReloadWorld live;
        CVarList results;
        ASSERT_TRUE(live.world.kernel().RunLua(c.call, &results));
        EXPECT_EQ(results.GetCount(), 0u);
        EXPECT_EQ(live.world.transcript().Texts(EventKind::ScriptError), std::vector<std::string>{c.error});
    }
}

// The curve in force reaches level 10. A new file that players could freeze
// on is refused with its place; one that only lowers MaxLevel, or stops above
// level 10, is taken.
TEST(LevelReload, FilesThatWouldFreezePlayersAreRefused) {
    const std::string head = "[PlayerLevelDefine]\nMaxLevel=10\n[PlayerLevelUpgradeExp]\n";
    const std::string full = "2=1\n3=1\n4=1\n5=1\n6=1\n7=1\n8=1\n9=1\n10=1\n";
    struct Case {
        const char* name;
        std::string file;
        std::string echo;  // after "<path>:"; "" when taken
    };
    const Case cases[] = {
        {"UTF-16", std::string("\xFF\xFE[\0P\0", 6) + "\n",
         "1: the file is saved as UTF-16 (it starts with a byte order mark): the module reads no line "
         "of it; save it as UTF-8 without BOM or ASCII"},
        {"UTF-32", std::string("\xFF\xFE\0\0[\0\0\0", 8),
         "1: the file is saved as UTF-32 (it starts with a byte order mark): the module reads no line "
         "of it; save it as UTF-8 without BOM or ASCII"},
        {"NUL bytes", head + std::string("2\0=1\n", 5),
         "4: the file holds NUL bytes (UTF-16 or UTF-32 text?): the module reads no line past them as "
         "written; save it as UTF-8 without BOM or ASCII"},
        {"empty file", "",
         "0: no section is spelled exactly [PlayerLevelUpgradeExp] (letter case included): every "
         "level would cost 0 and no player would rise"},
        {"header typo", "[PlayerLevelDefine]\nMaxLevel=10\n[PlayerLevelUpgradeEXP]\n" + full,
         "0: no section is spelled exactly [PlayerLevelUpgradeExp] (letter case included): every "
         "level would cost 0 and no player would rise"},
        {"no level entry", head + "11=5\nx=1\n",
         "3: [PlayerLevelUpgradeExp] lists no level from 1 to MaxLevel 10: every level would cost 0 "
         "and no player would rise"},
        {"a level costing 0", head + "2=1\n3=1\n4=1\n5=1\n6=0\n7=1\n8=1\n9=1\n10=1\n",
         "8: level 6 costs 0: players of level 5 would stop there, below level 10 that they reach on "
         "the table in force"},
        {"a negative cost", head + full + "3=-4\n",
         "13: level 3 costs -4: players of level 2 would stop there, below level 10 that they reach on "
         "the table in force"},
        {"a level without entry", head + "2=1\n3=1\n4=1\n5=1\n6=1\n8=1\n9=1\n10=1\n",
         "8: level 7 has no entry: players of level 6 would stop there, below level 10 that they reach "
         "on the table in force"},
        {"MaxLevel lowered", "[PlayerLevelDefine]\nMaxLevel=5\n[PlayerLevelUpgradeExp]\n" + full, ""},
        {"a stop above the level reached today",
         "[PlayerLevelDefine]\nMaxLevel=12\n[PlayerLevelUpgradeExp]\n" + full, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReloadWorld live;
        live.dir.Write(kLevelFile, c.file);
        const std::string path = live.dir.Path() + "Rule\\LevelDefine.ini";
        if (c.echo.empty()) {
            EXPECT_EQ(live.Reload(), "1");
            EXPECT_EQ(live.world.transcript().Texts(EventKind::Echo), std::vector<std::string>{});
            continue;
        }
        EXPECT_EQ(live.Reload(), "0");
        EXPECT_EQ(live.Costs(), kTestCosts);
        EXPECT_EQ(live.world.transcript().Texts(EventKind::Echo),
                  std::vector<std::string>{"[Error]LevelSystem::ReloadLevelTable: " + path + ":" + c.echo +
                                           "; the level table is kept"});
    }
}

// A forced reload takes what the rules refuse and says so; on the curve it
// puts in force (players reach level 5), a later stop at level 8 is no
// freeze and is taken unforced.
TEST(LevelReload, ForcedReloadTakesARefusedFile) {
    ReloadWorld live;
    const std::string path = live.dir.Path() + "Rule\\LevelDefine.ini";
    live.dir.Write(kLevelFile, "[PlayerLevelDefine]\nMaxLevel=10\n[PlayerLevelUpgradeExp]\n2=1\n3=1\n4=1\n5=1\n6=0\n");
    CVarList results;
    ASSERT_TRUE(live.world.kernel().RunLua("return zo_reload_level_table(true)", &results));
    EXPECT_EQ(Value::FromList(results, 0).ToText(), "1");
    EXPECT_EQ(live.Costs(), (std::vector<uint32_t>{1, 1, 1, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(live.world.transcript().Texts(EventKind::Echo),
              std::vector<std::string>{"[Warning]LevelSystem::ReloadLevelTable: forced: " + path +
                                       ":8: level 6 costs 0: players of level 5 would stop there, below "
                                       "level 10 that they reach on the table in force; the new level "
                                       "table is in force"});

    live.dir.Write(kLevelFile, "[PlayerLevelDefine]\nMaxLevel=10\n[PlayerLevelUpgradeExp]\n2=1\n3=1\n4=1\n5=1\n6=1\n7=1\n");
    EXPECT_EQ(live.Reload(), "1");
    EXPECT_EQ(live.world.api().GetUpgradeExp(6), 1u);
}

// Players keep their level through a reload; at their next grant the level
// check runs against the new table: a player whose experience now covers the
// cost rises once (one "2001", one "on_levelup", one command 50), and one
// above the new top has the grant discarded and "PlayerUpgradeExp" 0.
TEST(LevelReload, PlayersFollowTheNewTableAtTheirNextGrant) {
    struct Case {
        const char* name;
        const char* file;
        int32_t level;
        int32_t exp;
        int32_t expLevel;
        int32_t expExp;
        int32_t expUpgrade;
        std::vector<std::string> commands;
    };
    const Case cases[] = {
        {"a cheaper level is bought at the next grant",
         "[PlayerLevelDefine]\nMaxLevel=10\n[PlayerLevelUpgradeExp]\n2=1\n3=1\n4=1\n5=1\n6=50\n7=1000\n8=1\n9=1\n10=1\n", 5, 90, 6, 41,
         1000, {"175,1,1", "50,5,6,1,1"}},
        {"a dearer level is further away",
         "[PlayerLevelDefine]\nMaxLevel=10\n[PlayerLevelUpgradeExp]\n2=1\n3=1\n4=1\n5=1\n6=5000\n7=1\n8=1\n9=1\n10=1\n", 5, 90, 5, 91, 5000,
         {"175,1,1"}},
        {"above the new top the grant is discarded",
         "[PlayerLevelDefine]\nMaxLevel=4\n[PlayerLevelUpgradeExp]\n2=1\n3=1\n4=1\n", 7, 90, 7, 0, 0,
         {"175,1,1"}},
    };
    for (const bool nested : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (nested ? " (nested delivery)" : " (flat delivery)"));
            ReloadWorld live(nested);
            LevelWorld& world = live.world;
            const ObjectId player =
                world.LoadedPlayer({{"Level", Value::Int(c.level)}, {"PlayerExp", Value::Int(c.exp)}});
            const int32_t oldUpgrade = world.Int(player, "PlayerUpgradeExp");
            live.dir.Write(kLevelFile, c.file);
            ASSERT_EQ(live.Reload(), "1");
            EXPECT_EQ(world.Int(player, "Level"), c.level) << "the reload leaves players alone";
            EXPECT_EQ(world.Int(player, "PlayerUpgradeExp"), oldUpgrade);

            ASSERT_TRUE(world.api().AddExp(&world.kernel(), player, 1, 1));
            EXPECT_EQ(world.Int(player, "Level"), c.expLevel);
            EXPECT_EQ(world.Int(player, "PlayerExp"), c.expExp);
            EXPECT_EQ(world.Int(player, "PlayerUpgradeExp"), c.expUpgrade);
            EXPECT_EQ(world.Commands(), c.commands);
            const size_t rises = c.commands.size() - 1;
            EXPECT_EQ(world.ScriptRuns().size(), rises);
            size_t levelMessages = 0;
            for (const std::string& message : world.Messages())
                levelMessages += message.rfind("2001", 0) == 0;
            EXPECT_EQ(levelMessages, rises);
        }
    }
}

// The bundled scenario of a live curve change, on a copy of the bundled
// resources: the cheaper level is bought at the next grant, the broken file
// is refused, and the scenario's own copy of the resources is what changed.
TEST(LevelReload, LiveCurveScenarioChangesTheCurveAndRestoresTheFile) {
    testsupport::TempDir dir;
    for (const char* file : {"Rule/LevelDefine.ini", "Struct/LevelSystem.xml", "Player/Player.lua",
                             "FarmAFK/FarmAFKC_CalcConsume.lua", "live_curve.lua"})
        dir.Write(file, testsupport::SourceFile(std::string("resources/") + file));
    const std::string original = testsupport::TempDir::Read(dir.Path() + kLevelFile);
    LevelWorld world(dir.Path());
    world.Start();
    std::vector<std::string> printed;
    world.host.SetPrintSink([&](const std::string& line) { printed.push_back(line); });

    ASSERT_TRUE(world.host.RunScenarioFile(dir.Path() + "live_curve.lua")) << world.host.Error();
    EXPECT_EQ(testsupport::TempDir::Read(dir.Path() + kLevelFile), original);  // the copy changed

    EXPECT_EQ(world.Commands(), (std::vector<std::string>{"175,0,10", "50,5,6,10,0"}));
    EXPECT_EQ(world.transcript().Texts(EventKind::Echo),
              std::vector<std::string>{
                  "[Error]LevelSystem::ReloadLevelTable: MaxLevel -5 refused; the level table is kept"});
    const std::vector<std::string> reloads = {
        "the new curve: zo_reload_level_table() = true, level 5 -> 6 needs 1200",
        "MaxLevel -5: zo_reload_level_table() = false, level 5 -> 6 needs 1200",
        "the original curve again: zo_reload_level_table() = true, level 5 -> 6 needs 1700"};
    for (const std::string& line : reloads)
        EXPECT_NE(std::find(printed.begin(), printed.end(), line), printed.end()) << line;
    EXPECT_EQ(testsupport::TempDir::Read(dir.Path() + kLevelFile), original);
}

// Killed while the level file is changed, the live curve scenario leaves
// the resources as they were: it changes a copy of them only.
TEST(LevelReload, LiveCurveScenarioKilledHalfwayLeavesTheResources) {
    testsupport::TempDir resources, tmp;
    std::string scenario = testsupport::SourceFile("resources/live_curve.lua");
    const std::string change = "  host.write_file(file, cheaper)\n";
    const size_t at = scenario.find(change);
    ASSERT_NE(at, std::string::npos);
    scenario.insert(at + change.size(), "  while true do end\n");  // stays until killed
    const std::string scenarioPath = resources.Write("stalled.lua", scenario);
    testsupport::ResourcesWith(resources, testsupport::BundledResources());
    const std::string original = testsupport::TempDir::Read(resources.Path() + kLevelFile);

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("TMPDIR", tmp.Path().c_str(), 1);
        if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
        execl(testpaths::kLevelhost, "levelhost", "--max-instructions", "0", "--resources",
              resources.Path().c_str(), scenarioPath.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The copy holding the cheaper level 6 means the run is in its loop.
    bool changed = false;
    for (int round = 0; round < 6000 && !changed; ++round) {
        for (const auto& entry : std::filesystem::directory_iterator(tmp.Path()))
            changed |= testsupport::TempDir::Read(entry.path().string() + "/" + kLevelFile)
                           .find("\n6=1200\n") != std::string::npos;
        if (!changed) usleep(10000);
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(changed) << "the scenario never changed its copy";
    EXPECT_EQ(testsupport::TempDir::Read(resources.Path() + kLevelFile), original);
}

}  // namespace
