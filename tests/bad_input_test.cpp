// Bad input the other test programs leave out: broken level-up scripts,
// level files that cannot be read, missing or broken class schemas, grants
// to objects that do not exist, levels outside the table, and the module's
// interface used before Init. Each case checks the answer, the messages and
// that nothing already stored was lost. docs/bad-input.md lists every kind
// of bad input and where it is tested.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Utility/IniFile.h"
#include "Utility/TextConvert.h"
#include "Utility/VarList.h"
#include "tests/level_fixture.h"
#include "tests/support/ResourcesWith.h"
#include "tests/support/TempDir.h"

namespace {

using leveltest::LevelWorld;
using refhost::EventKind;
using refhost::Value;

// The level test data (M = 10, U(1..9) = 10, 20, 40, ...) copied into a
// fresh directory, so a case can replace or remove one of its files.
class Resources {
public:
    Resources() { testsupport::ResourcesWith(dir_, leveltest::LevelData()); }
    void Replace(const std::string& file, const std::string& content) { dir_.Write(file, content); }
    void Remove(const std::string& file) { std::filesystem::remove(dir_.Path() + file); }
    // A directory where the file should be: it opens, but cannot be read.
    void MakeDirectory(const std::string& file) {
        Remove(file);
        std::filesystem::create_directories(dir_.Path() + file);
    }
    const std::string& Path() const { return dir_.Path(); }

private:
    testsupport::TempDir dir_;
};

// A level-up script that is missing, does not compile, raises an error or
// lacks its function costs only the script's own effect: the level, the
// messages, the command and the experience are all written.
TEST(BadInput, BrokenLevelUpScriptDoesNotStopTheLevelChange) {
    struct Case {
        const char* name;
        const char* script;  // null: no file
        bool scriptError;    // the failure is on the transcript
    };
    const Case cases[] = {
        {"no script file", nullptr, true},
        {"syntax error", "function on_levelup(player, old, new", true},
        {"the function raises", "function on_levelup() error('reward table missing') end", true},
        {"no such function", "-- nothing here\n", true},
        {"not a function", "on_levelup = 5\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Resources resources;
        if (c.script)
            resources.Replace("Player/Player.lua", c.script);
        else
            resources.Remove("Player/Player.lua");
        LevelWorld world(resources.Path());
        world.Start();
        const ObjectId player = world.LoadedPlayer({{"Level", Value::Int(1)}});

        EXPECT_TRUE(world.api().AddExp(&world.kernel(), player, 35, 1));
        EXPECT_EQ(world.Int(player, "Level"), 3);
        EXPECT_EQ(world.Int(player, "PlayerExp"), 5);
        EXPECT_EQ(world.Int(player, "PlayerUpgradeExp"), 40);
        EXPECT_EQ(world.Commands(), (std::vector<std::string>{"175,1,35", "50,1,3,35,1"}));
        // The level rises inside the grant, before the grant is announced.
        EXPECT_EQ(world.Messages(), (std::vector<std::string>{"2001(1):3", "2003(1):35"}));
        EXPECT_EQ(!world.Lines(EventKind::ScriptError).empty(), c.scriptError);
    }
}

// Every level from 2 to 60 costing 1,000,000,000: a climb's leftover and a
// grant made during it add up beyond 32 bits.
std::string CostlyLevelFile() {
    std::string file = "[PlayerLevelDefine]\nMaxLevel=60\n[PlayerLevelUpgradeExp]\n";
    for (int level = 2; level <= 60; ++level) file += std::to_string(level) + "=1000000000\n";
    return file;
}

// What the level-up script does to the rising player's experience: a grant
// joins the leftover and, when it covers the next cost, is spent by the same
// check as a rise of its own (with its own amount and reason in command 50);
// a decrease is not taken from the leftover. Before, a grant was written over
// (or left pending until an unrelated change), and a decrease made the
// leftover negative, so the next grant was swallowed. A grant used to be
// held at 2147483647 against the experience from before the climb, not the
// leftover (952,516,353 of the costly case lost); and a script that moves
// "Level" ends the climb there, even when it also grants the next cost.
TEST(BadInput, LevelUpScriptChangesToTheRisingPlayersExperience) {
    struct Case {
        const char* name;
        const char* script;
        int32_t level;
        int32_t grant;  // AddExp with reason 1
        int32_t expLevel;
        int32_t expExp;
        int32_t expUpgrade;
        std::vector<std::string> commands;
        std::vector<std::string> messages;
        std::string levelFile = {};  // empty: the test data's table
    };
    const Case cases[] = {
        {"a small grant is kept with the leftover",
         "function on_levelup(player, old, new) zo_addexp(player, 7, 5) end\n", 1, 35, 3, 12, 40,
         {"175,1,35", "175,5,7", "50,1,3,35,1"}, {"2001(1):3", "2003(1):7", "2003(1):35"}},
        {"a grant that covers the next cost rises at once",
         "function on_levelup(player, old, new) zo_addexp(player, 100, 4) end\n", 1, 35, 6, 105,
         200,
         {"175,1,35", "175,4,100", "50,1,3,35,1", "175,4,100", "50,3,5,100,4", "175,4,100",
          "50,5,6,100,4"},
         {"2001(1):3", "2003(1):100", "2001(1):5", "2003(1):100", "2001(1):6", "2003(1):100",
          "2003(1):35"}},
        {"grants stop at the top of the table",
         "function on_levelup(player, old, new) zo_addexp(player, 100, 4) end\n", 8, 1000, 10, 200,
         0, {"175,1,1000", "175,4,100", "50,8,10,1000,1"}, {"2001(1):10", "2003(1):100", "2003(1):1000"}},
        {"a decrease is not taken from the leftover",
         "function on_levelup(player, old, new) host.set(player, 'PlayerExp', 0) end\n", 5, 350, 7,
         50, 300, {"175,1,350", "50,5,7,350,1"}, {"2001(1):7", "2003(1):350"}},
        {"a grant beyond 32 bits counts against the leftover",
         "function on_levelup(player, old, new)\n"
         "  if old == 1 then zo_addexp(player, 1000000000, 4) end\n"
         "end\n",
         1, 2100000000, 4, 100000000, 1000000000,
         {"175,1,2100000000", "175,4,1000000000", "50,1,3,2100000000,1", "50,3,4,1000000000,4"},
         {"2001(1):3", "2003(1):1000000000", "2001(1):4", "2003(1):2100000000"}, CostlyLevelFile()},
        {"a script that moves the level ends the climb there",
         "function on_levelup(player, old, new)\n"
         "  if old == 1 then host.set(player, 'Level', 8) zo_addexp(player, 1000, 4) end\n"
         "end\n",
         1, 35, 8, 1005, 400, {"175,1,35", "175,4,1000", "50,1,3,35,1"},
         {"2001(1):3", "2003(1):1000", "2003(1):35"}},
    };
    for (const bool nested : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (nested ? " (nested delivery)" : " (flat delivery)"));
            Resources resources;
            resources.Replace("Player/Player.lua", c.script);
            if (!c.levelFile.empty()) resources.Replace("Rule/LevelDefine.ini", c.levelFile);
            LevelWorld world(resources.Path());
            world.siblings().critical.SetDeliverNested(nested);
            world.Start();
            const ObjectId player = world.LoadedPlayer({{"Level", Value::Int(c.level)}});
            EXPECT_TRUE(world.api().AddExp(&world.kernel(), player, c.grant, 1));
            EXPECT_EQ(world.Int(player, "Level"), c.expLevel);
            EXPECT_EQ(world.Int(player, "PlayerExp"), c.expExp);
            EXPECT_EQ(world.Int(player, "PlayerUpgradeExp"), c.expUpgrade);
            EXPECT_EQ(world.Commands(), c.commands);
            EXPECT_EQ(world.Messages(), c.messages);
            EXPECT_TRUE(world.Lines(EventKind::ScriptError).empty());
            EXPECT_FALSE(world.kernel().FindData(player, "AddLevelReason")) << "no reason left over";
        }
    }
}

// A level definition file that cannot be read or holds no usable lines
// gives the default table (M = 100, no experience anywhere), and only a
// file that cannot be read is reported.
TEST(BadInput, UnusableLevelFileGivesTheDefaultTable) {
    struct Case {
        const char* name;
        std::string content;  // empty: a directory in place of the file
        bool reported;
    };
    const Case cases[] = {
        {"a directory in its place", "", true},
        {"binary bytes", std::string("\0\xff\xfe[PlayerLevelDefine\nMaxLevel\n=5\n\x01\x02", 31), false},
        {"only comments", "; MaxLevel=5\n// [PlayerLevelDefine]\n", false},
        {"items before any header", "MaxLevel=5\n2=100\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Resources resources;
        if (c.content.empty())
            resources.MakeDirectory("Rule/LevelDefine.ini");
        else
            resources.Replace("Rule/LevelDefine.ini", c.content);
        LevelWorld world(resources.Path());
        ASSERT_TRUE(world.host.Start()) << world.host.Error();
        EXPECT_EQ(world.api().GetMaxLevel(), 100);
        EXPECT_EQ(world.module.LevelTable(), std::vector<uint32_t>(101, 0));
        const std::vector<std::string> expected =
            c.reported ? std::vector<std::string>{"[Error]LevelSystem::LoadResource: No found file:",
                                                  resources.Path() + "Rule\\LevelDefine.ini"}
                       : std::vector<std::string>{};
        EXPECT_EQ(world.transcript().Texts(EventKind::Echo), expected);

        // With no experience listed nobody rises, and nothing is lost.
        world.transcript().Clear();
        const ObjectId player = world.LoadedPlayer({{"Level", Value::Int(1)}});
        EXPECT_TRUE(world.api().AddExp(&world.kernel(), player, 500, 1));
        EXPECT_EQ(world.Int(player, "Level"), 1);
        EXPECT_EQ(world.Int(player, "PlayerExp"), 500);
    }
}

// Without a usable schema the classes have no level properties: loading,
// granting and the script functions run without effect on what is missing
// and create nothing.
TEST(BadInput, MissingOrBrokenSchemaLeavesPlayersWithoutLevelValues) {
    struct Case {
        const char* name;
        const char* schema;  // null: no file
    };
    const Case cases[] = {
        {"no schema file", nullptr},
        {"not XML", "Level=int\n"},
        {"cut short", "<Object><BaseProperties><Property Id=\"Level\" Type=\"int\""},
        {"no Object element", "<Objects><BaseProperties/></Objects>"},
        {"properties without types", "<Object><BaseProperties><Property Id=\"Level\"/>"
                                     "<Property Id=\"PlayerExp\" Type=\"int64\"/></BaseProperties></Object>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Resources resources;
        if (c.schema)
            resources.Replace("Struct/LevelSystem.xml", c.schema);
        else
            resources.Remove("Struct/LevelSystem.xml");
        LevelWorld world(resources.Path());
        world.Start();
        const ObjectId player = world.host.CreatePlayer();
        ASSERT_FALSE(player.IsNull()) << world.host.Error();
        const size_t objects = world.kernel().ObjectCount();

        EXPECT_TRUE(world.api().AddExp(&world.kernel(), player, 50, 0));
        EXPECT_EQ(world.api().GetLevel(&world.kernel(), player), 0);
        CVarList args;
        args.AddObject(player);
        args.AddInt(50);
        args.AddInt(0);
        CVarList results;
        EXPECT_TRUE(world.kernel().CallFunction("zo_addexp", args, &results));
        EXPECT_EQ(world.kernel().HostGet(player, "PlayerExp").type, VTYPE_NONE);
        EXPECT_EQ(world.kernel().HostGet(player, "Level").type, VTYPE_NONE);
        EXPECT_EQ(world.kernel().ObjectCount(), objects);
        EXPECT_TRUE(world.Lines(EventKind::ScriptError).empty());
    }
}

// Grants, queries and script calls naming an object that does not exist
// answer without creating or changing anything, and a real player beside
// it keeps its values.
TEST(BadInput, GrantsToObjectsThatDoNotExistChangeNothing) {
    LevelWorld world;
    world.Start();
    const ObjectId bystander = world.LoadedPlayer({{"Level", Value::Int(2)}, {"PlayerExp", Value::Int(7)}});
    const ObjectId gone = world.LoadedPlayer({{"Level", Value::Int(2)}});
    ASSERT_TRUE(world.kernel().DestroyObject(gone));
    const ObjectId ids[] = {ObjectId(), gone, ObjectId{999, 1}, ObjectId{1, 999}};
    for (const ObjectId& id : ids) {
        SCOPED_TRACE(ObjectToString(id));
        const size_t objects = world.kernel().ObjectCount();
        world.transcript().Clear();
        world.api().AddExp(&world.kernel(), id, 50, 0);
        world.api().GetExpMul(&world.kernel(), id, 6);
        EXPECT_EQ(world.api().GetLevel(&world.kernel(), id), 0);
        CVarList args;
        args.AddObject(id);
        args.AddInt(50);
        args.AddInt(1);
        CVarList results;
        EXPECT_TRUE(world.kernel().CallFunction("zo_addexp", args, &results));
        EXPECT_EQ(world.kernel().ObjectCount(), objects);
        EXPECT_TRUE(world.transcript().OfKind(EventKind::Set).empty());
        EXPECT_FALSE(world.kernel().Exists(id));
    }
    EXPECT_EQ(world.Int(bystander, "Level"), 2);
    EXPECT_EQ(world.Int(bystander, "PlayerExp"), 7);
}

// Levels the table does not hold: below 1 a player never rises and keeps
// what it gathers; above M, as at M, experience is discarded. The level
// itself is never changed.
TEST(BadInput, LevelsOutsideTheTableAreNeverChanged) {
    struct Case {
        int32_t level;
        int32_t expExp;
    };
    for (const Case& c : {Case{-5, 1000}, Case{-2147483647 - 1, 1000}, Case{15, 0},
                          Case{2147483647, 0}}) {
        SCOPED_TRACE(c.level);
        LevelWorld world;
        world.Start();
        const ObjectId player = world.LoadedPlayer({{"Level", Value::Int(c.level)}});
        EXPECT_EQ(world.Int(player, "PlayerUpgradeExp"), 0);
        EXPECT_TRUE(world.api().AddExp(&world.kernel(), player, 1000, 1));
        EXPECT_EQ(world.Int(player, "Level"), c.level);
        EXPECT_EQ(world.Int(player, "PlayerExp"), c.expExp);
        EXPECT_TRUE(world.Lines(EventKind::ScriptError).empty());
    }
}

// The interface used before Init (a host that skipped it, or whose Init
// failed): answers from the empty table, no crash, nothing written but the
// grant itself.
TEST(BadInput, InterfaceBeforeInitAnswersFromAnEmptyTable) {
    testsupport::ResetLevelGlobals();
    LevelSystem module;
    refhost::Host host(leveltest::LevelData());
    host.kernel().AddClassCallback("player", "OnCreateClass",
                                   [](IKernel* kernel, const ObjectId&, const ObjectId&, const IVarList& args) {
                                       kernel->AddProperty(args.IntVal(0), "PlayerExp", VTYPE_INT, false, "");
                                       return 1;
                                   },
                                   0);
    host.kernel().CreateClass("player");
    const ObjectId player = host.kernel().NewObject("player");
    ILevelSystem& api = module;

    EXPECT_EQ(api.GetMaxLevel(), 0);
    for (const int32_t level : {-1, 0, 1, 2147483647}) EXPECT_EQ(api.GetUpgradeExp(level), 0u) << level;
    EXPECT_EQ(api.GetLevel(&host.kernel(), player), 0);
    for (const ExpReason reason : {0u, 1u, 2u, 6u, 9u}) api.GetExpMul(&host.kernel(), player, reason);
    EXPECT_TRUE(api.AddExp(&host.kernel(), player, 40, 0));
    EXPECT_EQ(host.kernel().HostGet(player, "PlayerExp").AsInt(), 40);
    EXPECT_FALSE(api.AddExp(nullptr, player, 40, 0));
    EXPECT_EQ(api.GetLevel(nullptr, player), 0);
    EXPECT_TRUE(module.Shut());
    testsupport::ResetLevelGlobals();
}

// Null names and values handed to the INI reader read as the empty text:
// lookups give their defaults, and what was loaded stays as it was.
TEST(BadInput, NullTextsInTheIniReaderAreEmptyTexts) {
    testsupport::TempDir dir;
    const std::string path = dir.Write("Rule/Null.ini", "[S]\nk=5\n");
    EXPECT_FALSE(CIniFile(nullptr).LoadFromFile());
    CIniFile ini(path.c_str());
    ASSERT_TRUE(ini.LoadFromFile());
    EXPECT_EQ(ini.ReadString(nullptr, "k"), nullptr);
    EXPECT_EQ(ini.ReadString("S", nullptr), nullptr);
    EXPECT_EQ(ini.ReadInteger(nullptr, nullptr, 7), 7);
    EXPECT_FALSE(ini.IsSectionExist(nullptr));
    EXPECT_FALSE(ini.DeleteItem(nullptr, "k"));
    char buffer[4] = "abc";
    EXPECT_EQ(ini.ReadStringBuf("S", nullptr, buffer, sizeof buffer), buffer);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(ini.ReadInteger("S", "k", 0), 5);
    EXPECT_EQ(IniParseInteger(nullptr), 0);
}

}  // namespace
