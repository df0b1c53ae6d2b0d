// The reference kernel's Lua scripts: argument typing for declared
// functions, results, objects, errors that are reported and survived,
// missing scripts and functions, script names and environments, and the
// scenario API.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Utility/TextConvert.h"
#include "Utility/VarList.h"
#include "refhost/lib/Host.h"
#include "refhost/lib/Kernel.h"
#include "refhost/lib/ScriptEngine.h"
#include "refhost/lib/Siblings.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/FileFaults.h"
#include "tests/support/TempDir.h"

namespace {

using refhost::EventKind;
using refhost::Kernel;
using refhost::Value;

struct LuaWorld {
    testsupport::TempDir dir;
    Kernel kernel{dir.Path()};
    IKernel& k = kernel;
    ObjectId obj;

    LuaWorld() {
        kernel.CreateClass("thing");
        obj = kernel.NewObject("thing");
    }
    // Returns the texts of all ScriptError events in the transcript, in the order they were
    // recorded, so a test can compare the whole list at once.
    std::vector<std::string> Errors() { return kernel.GetTranscript().Texts(EventKind::ScriptError); }
};

// ---- Declared functions -------------------------------------------------------

struct ArgSeen {
    // What the kernel's four argument accessors report for one argument; all four are read for
    // every argument, whatever its Lua type.
    bool isInt;
    bool isObject;
    int32_t asInt;
    ObjectId asObject;
};
// Global because Probe is a plain function pointer and can hold no state; Probe clears it first,
// so it keeps only the arguments of the latest call.
std::vector<ArgSeen> g_seen;

// Walks arguments from index 1 up to GetArgCount and asks each accessor about each one, so the
// test also sees what ArgInt and ArgObject give for an argument of the wrong type.
int Probe(IScriptContext* context) {
    IKernel* k = context->GetKernel();
    g_seen.clear();
    for (int i = 1; i <= k->GetArgCount(context); ++i) {
        g_seen.push_back({k->IsArgInt(context, i), k->IsArgObject(context, i), k->ArgInt(context, i),
                          k->ArgObject(context, i)});
    }
    return 1;
}

// Pushes two results in order, false and then 7, so a Lua caller gets `false, 7` and a C++ caller
// gets a two-entry list.
int Answer(IScriptContext* context) {
    context->GetKernel()->ReturnBool(context, false);
    context->GetKernel()->ReturnInt(context, 7);
    return 1;
}

// Reports a script error from inside a declared function; the test shows that the Lua call then
// yields no results and the message goes to the transcript.
int Complain(IScriptContext* context) {
    context->GetKernel()->ScriptError(context, "complain argument number error");
    return 1;
}

// Only Lua integers and booleans count as int arguments: 1.5, 2.0 (a float even though it is
// whole) and the string '7' do not. True reads as 1, and INT32_MIN passes through exactly.
TEST(RefhostLua, LuaIntegersAndBooleansAreIntArgumentsAndObjectsRoundTrip) {
    LuaWorld w;
    ASSERT_TRUE(w.k.DeclareFunction("probe", Probe));
    ASSERT_TRUE(w.kernel.LoadScriptText("Test.lua",
                                        "function call(o) probe(1, 1.5, '7', o, true, -2147483648, "
                                        "2.0, nil) end"));
    CVarList args;
    args.AddObject(w.obj);
    // Zero results are asked for and no result list is given, so only the arguments Probe recorded
    // matter here.
    ASSERT_TRUE(w.k.RunScript("Test.lua", "call", args, 0, nullptr));
    struct Expected {
        const char* lua;
        bool isInt;
        bool isObject;
        int32_t asInt;
    };
    const Expected expected[] = {
        {"1", true, false, 1},        {"1.5", false, false, 0},  {"'7'", false, false, 0},
        {"o", false, true, 0},        {"true", true, false, 1},  {"-2147483648", true, false, INT32_MIN},
        {"2.0", false, false, 0},     {"nil", false, false, 0},
    };
    // Eight entries because the trailing nil still counts as an argument: the Lua call passes
    // eight values and GetArgCount reports all of them.
    ASSERT_EQ(g_seen.size(), std::size(expected));
    for (size_t i = 0; i < g_seen.size(); ++i) {
        SCOPED_TRACE(std::string("argument ") + expected[i].lua);
        EXPECT_EQ(g_seen[i].isInt, expected[i].isInt);
        EXPECT_EQ(g_seen[i].isObject, expected[i].isObject);
        EXPECT_EQ(g_seen[i].asInt, expected[i].asInt);
        // Only the object argument yields the world's object; every other argument yields a
        // default ObjectId.
        EXPECT_EQ(g_seen[i].asObject, expected[i].isObject ? w.obj : ObjectId());
    }
}

TEST(RefhostLua, DeclaredFunctionResultsReachLuaAndCxxCallers) {
    LuaWorld w;
    ASSERT_TRUE(w.k.DeclareFunction("answer", Answer));
    ASSERT_TRUE(w.k.DeclareFunction("complain", Complain));
    // An empty name or a null function is refused, so neither can be declared.
    EXPECT_FALSE(w.k.DeclareFunction("", Answer));
    EXPECT_FALSE(w.k.DeclareFunction("nothing", nullptr));
    CVarList results;
    // `if answer()` tests only the first result, false, so taken stays 'no'; `select('#',
    // complain())` counts how many values complain returned.
    ASSERT_TRUE(w.kernel.RunLua("local ok, n = answer()\n"
                                "local taken = 'no'\n"
                                "if answer() then taken = 'yes' end\n"
                                "return type(ok), math.type(n), n, taken, select('#', complain())",
                                &results));
    ASSERT_EQ(results.GetCount(), 5u);
    EXPECT_STREQ(results.StringVal(0), "boolean");
    EXPECT_STREQ(results.StringVal(1), "integer");
    EXPECT_EQ(results.IntVal(2), 7);
    EXPECT_STREQ(results.StringVal(3), "no");  // false is false in Lua
    EXPECT_EQ(results.IntVal(4), 0);           // after an error nothing is returned
    EXPECT_EQ(w.Errors(), std::vector<std::string>{"complain argument number error"});

    // From C++: a bool comes back as an int 0/1.
    CVarList direct;
    EXPECT_TRUE(w.kernel.CallFunction("answer", CVarList(), &direct));
    ASSERT_EQ(direct.GetCount(), 2u);
    EXPECT_EQ(direct.GetType(0), VTYPE_INT);
    EXPECT_EQ(direct.IntVal(0), 0);
    EXPECT_EQ(direct.IntVal(1), 7);
    // Calling a name that was never declared returns false instead of running anything.
    EXPECT_FALSE(w.kernel.CallFunction("undeclared", CVarList(), &direct));
}

// ---- RunScript ------------------------------------------------------------------

TEST(RefhostLua, RunScriptConvertsArgumentsAndResultsByType) {
    LuaWorld w;
    ASSERT_TRUE(w.kernel.LoadScriptText(
        "Conv.lua",
        "function objects(a, b, c)\n"
        "  return tostring(a), tostring(c), a == b, a == c, a, math.type(#'x')\n"
        "end\n"
        "function many() return 2.0, 2, 's', true, 1 << 40, nil, 5 end\n"
        "function wide(s) return #s, s end\n"));
    // Both halves have their top bit set. tostring prints each half as a signed 32-bit number
    // joined by a dot: 0xFFFFFFFF gives -1 and 0x80000000 gives -2147483648.
    const ObjectId odd{0xFFFFFFFFu, 0x80000000u};
    CVarList args;
    args.AddObject(w.obj);
    args.AddObject(w.obj);
    args.AddObject(odd);
    CVarList results;
    // Five results are asked for but objects returns six, so the sixth value, math.type(#'x'), is
    // dropped.
    ASSERT_TRUE(w.k.RunScript("Conv.lua", "objects", args, 5, &results));
    ASSERT_EQ(results.GetCount(), 5u);
    EXPECT_EQ(std::string(results.StringVal(0)), ObjectToString(w.obj));
    EXPECT_STREQ(results.StringVal(1), "-1.-2147483648");
    EXPECT_EQ(results.IntVal(2), 1);  // two userdata of one id are equal
    // a and c hold different ids, so Lua's == on them is false and comes back as int 0.
    EXPECT_EQ(results.IntVal(3), 0);
    // An object userdata returned from Lua comes back as an object entry holding the same id.
    EXPECT_EQ(results.ObjectVal(4), w.obj);

    results.Clear();
    // many returns seven values and seven are asked for. The nil in sixth place stops collection,
    // so the 5 after it is lost as well.
    ASSERT_TRUE(w.k.RunScript("Conv.lua", "many", CVarList(), 7, &results));
    ASSERT_EQ(results.GetCount(), 5u);  // nil ends the results
    // 2.0 stays a float and 2 an int. 1 << 40 is larger than any int32, so it comes back as INT64,
    // and true comes back as int 1.
    EXPECT_EQ(results.GetType(0), VTYPE_FLOAT);
    EXPECT_EQ(results.FloatVal(0), 2.0f);
    EXPECT_EQ(results.GetType(1), VTYPE_INT);
    EXPECT_EQ(results.FloatVal(1), 0.0f);  // an integer is no float
    EXPECT_STREQ(results.StringVal(2), "s");
    EXPECT_EQ(results.IntVal(3), 1);
    EXPECT_EQ(results.GetType(4), VTYPE_INT64);
    EXPECT_EQ(results.Int64Val(4), 1LL << 40);

    results.Clear();
    // Asking for one result keeps only the first value, 2.0.
    ASSERT_TRUE(w.k.RunScript("Conv.lua", "many", CVarList(), 1, &results));
    EXPECT_EQ(results.GetCount(), 1u);
    // A nonzero result count with no result list still succeeds; the values are simply discarded.
    EXPECT_TRUE(w.k.RunScript("Conv.lua", "many", CVarList(), 3, nullptr));

    results.Clear();
    CVarList wideArgs;
    // é is one UTF-16 unit but two UTF-8 bytes (C3 A9), so #s in Lua is 2 and the string comes
    // back as those two bytes.
    wideArgs.AddWideStr(u"\u00e9");
    ASSERT_TRUE(w.k.RunScript("Conv.lua", "wide", wideArgs, 2, &results));
    EXPECT_EQ(results.IntVal(0), 2);  // UTF-8 in Lua
    EXPECT_STREQ(results.StringVal(1), "\xC3\xA9");
}

// Every list type in one call, wide texts between the others: each argument
// reaches Lua as its own type and in its place.
TEST(RefhostLua, RunScriptPassesEveryListTypeInOrder) {
    LuaWorld w;
    ASSERT_TRUE(w.kernel.LoadScriptText(
        "Args.lua",
        "function describe(...)\n"
        "  local out = {}\n"
        "  for i = 1, select('#', ...) do\n"
        "    local v = select(i, ...)\n"
        "    out[#out + 1] = (math.type(v) or type(v)) .. ':' .. tostring(v)\n"
        "  end\n"
        "  return table.concat(out, ' ')\n"
        "end\n"));
    // Not NUL-terminated; the two bytes go in by explicit size and reach Lua as the string "ud".
    const char bytes[] = {'u', 'd'};
    CVarList args;
    args.AddWideStr(u"\u00e9");
    args.AddInt(-7);
    // 1 << 40 is 1099511627776, which Lua shows as an integer.
    args.AddInt64(1LL << 40);
    args.AddFloat(1.5f);
    args.AddString("text");
    args.AddWideStr(u"w2");
    // The object reaches Lua as userdata, whose tostring prints its two halves as "3.4".
    args.AddObject(ObjectId{3, 4});
    args.AddUserData(bytes, sizeof bytes);
    // An empty string is still an argument and appears last as "string:" with nothing after the
    // colon.
    args.AddString("");
    CVarList results;
    ASSERT_TRUE(w.k.RunScript("Args.lua", "describe", args, 1, &results));
    EXPECT_EQ(std::string(results.StringVal(0)),
              "string:\xC3\xA9 integer:-7 integer:1099511627776 float:1.5 string:text string:w2 "
              "userdata:3.4 string:ud string:");
}

// A level-up runs "on_levelup" on every grant that raises a level: the
// kernel's part of the call makes no C++ heap allocation, found or not.
TEST(RefhostLua, RunningAScriptFunctionAllocatesNothingOnTheHeap) {
    LuaWorld w;
    // The name uses a backslash; the same spelling is used for every call below, so it names one
    // loaded script.
    ASSERT_TRUE(w.kernel.LoadScriptText("Player\\Player.lua",
                                        "function on_levelup(player, old, new) end\n"));
    // The transcript stops recording here, so the measured calls store no events.
    w.kernel.GetTranscript().SetEnabled(false);
    CVarList args;
    args.AddObject(w.obj);
    args.AddInt(2);
    args.AddInt(3);
    ASSERT_TRUE(w.k.RunScript("Player\\Player.lua", "on_levelup", args, 0, nullptr));  // warm up
    // Counts heap allocations from its construction onward, covering one found function and one
    // missing one.
    testsupport::AllocationScope scope;
    EXPECT_TRUE(w.k.RunScript("Player\\Player.lua", "on_levelup", args, 0, nullptr));
    // The function is missing, so the call fails; the failure path must allocate nothing as well.
    EXPECT_FALSE(w.k.RunScript("Player\\Player.lua", "on_login", args, 0, nullptr));
    EXPECT_EQ(scope.Allocations(), 0);
}

TEST(RefhostLua, ScriptErrorsAreReportedAndTheKernelCarriesOn) {
    LuaWorld w;
    // The files are only written, not loaded; RunScript loads Err.lua itself on first use.
    w.dir.Write("Err.lua",
                "function boom() error('kaboom') end\n"
                "function table_error() error({}) end\n"
                "function fine() return 1 end\n");
    w.dir.Write("Syntax.lua", "function broken( return end\n");
    w.dir.Write("TopLevel.lua", "local x = nil\nx.field = 1\n");
    CVarList results;
    EXPECT_FALSE(w.k.RunScript("Err.lua", "boom", CVarList(), 1, &results));
    // error() raised with a table instead of a string is reported with a fixed text, because there
    // is no message to show.
    EXPECT_FALSE(w.k.RunScript("Err.lua", "table_error", CVarList(), 1, &results));
    // Earlier errors in the same script leave it usable; fine still runs and returns 1.
    EXPECT_TRUE(w.k.RunScript("Err.lua", "fine", CVarList(), 1, &results));
    EXPECT_EQ(results.IntVal(0), 1);
    // A syntax error makes the load fail, and FindScript then shows the script was not kept.
    EXPECT_FALSE(w.k.LoadScript("Syntax.lua"));
    EXPECT_FALSE(w.k.FindScript("Syntax.lua"));
    // The file parses, but indexing a nil local at its top level fails while it runs, so it is not
    // kept either.
    EXPECT_FALSE(w.k.LoadScript("TopLevel.lua"));
    EXPECT_FALSE(w.k.FindScript("TopLevel.lua"));
    // A chunk run directly reports its syntax error to the transcript like a script does; it is
    // the fifth error below.
    EXPECT_FALSE(w.kernel.RunLua("return 1 +"));
    EXPECT_TRUE(w.kernel.RunLua("return 1"));

    const std::vector<std::string> errors = w.Errors();
    // Five errors: boom, the table error, the syntax error, the top-level error and the RunLua
    // chunk.
    ASSERT_EQ(errors.size(), 5u);
    EXPECT_EQ(errors[0], "Err.lua:1: kaboom");
    EXPECT_EQ(errors[1], "error object is not a string");
    // rfind(prefix, 0) == 0 tests that the text starts with the chunk name and line, whatever
    // message follows.
    EXPECT_EQ(errors[2].rfind("Syntax.lua:1:", 0), 0u) << errors[2];
    EXPECT_EQ(errors[3].rfind("TopLevel.lua:2:", 0), 0u) << errors[3];
    EXPECT_NE(errors[4].find("unexpected symbol"), std::string::npos) << errors[4];
}

TEST(RefhostLua, MissingScriptsAndFunctionsFailWithoutLoading) {
    LuaWorld w;
    // here is a global of the script; hidden is local to the chunk, so it must not be found as a
    // script function.
    w.dir.Write("Has.lua", "function here() end\nlocal function hidden() end\n");
    EXPECT_FALSE(w.k.FindScript("Nope.lua"));
    EXPECT_FALSE(w.k.LoadScript("Nope.lua"));
    // An empty name and a null name are refused like a missing file, and none of them report a
    // script error.
    EXPECT_FALSE(w.k.LoadScript(""));
    EXPECT_FALSE(w.k.LoadScript(nullptr));
    EXPECT_TRUE(w.Errors().empty());  // a missing file alone is no script error
    EXPECT_FALSE(w.k.FindScriptFunc("Nope.lua", "here"));
    EXPECT_FALSE(w.k.FindScriptFunc("Has.lua", "here"));  // not loaded yet
    ASSERT_TRUE(w.k.LoadScript("Has.lua"));
    EXPECT_TRUE(w.k.FindScriptFunc("Has.lua", "here"));
    EXPECT_FALSE(w.k.FindScriptFunc("Has.lua", "hidden"));
    EXPECT_FALSE(w.k.FindScriptFunc("Has.lua", "print"));  // a global, not the script's
    EXPECT_FALSE(w.k.FindScriptFunc("Has.lua", nullptr));
    // Unlike a missing file on its own, a RunScript that cannot start reports an error naming the
    // script and the function.
    EXPECT_FALSE(w.k.RunScript("Nope.lua", "here", CVarList(), 0, nullptr));
    EXPECT_FALSE(w.k.RunScript("Has.lua", "gone", CVarList(), 0, nullptr));
    EXPECT_EQ(w.Errors(), (std::vector<std::string>{"cannot run Nope.lua:here: no such script",
                                                    "cannot run Has.lua:gone: no such function"}));
    // Both failed RunScript calls are still recorded as RunScript events.
    EXPECT_EQ(w.kernel.GetTranscript().OfKind(EventKind::RunScript).size(), 2u);
}

TEST(RefhostLua, ScriptsLoadOnceIntoTheirOwnEnvironmentUnderMappedNames) {
    LuaWorld w;
    // Written with forward slashes and loaded with backslashes, so both spellings name one script.
    w.dir.Write("Player/Player.lua",
                "_G.loads = (_G.loads or 0) + 1\n"
                "shared = 'player'\n"
                "function name() return 'player' end\n");
    w.dir.Write("Other/Other.lua",
                "function name() return 'other' end\n"
                "function peek() return shared end\n"
                "function loads_seen() return loads end\n");
    EXPECT_TRUE(w.k.LoadScript("Player\\Player.lua"));
    // Loading again under the other spelling does not run the chunk again, which is what keeps
    // loads at 1.
    EXPECT_TRUE(w.k.LoadScript("Player/Player.lua"));
    EXPECT_TRUE(w.k.FindScript("Player/Player.lua"));
    EXPECT_TRUE(w.k.FindScriptFunc("Player\\Player.lua", "name"));
    CVarList results;
    ASSERT_TRUE(w.k.RunScript("Player\\Player.lua", "name", CVarList(), 1, &results));
    // Other.lua is loaded on demand. Its own name function answers, so Player's name did not
    // overwrite it.
    ASSERT_TRUE(w.k.RunScript("Other\\Other.lua", "name", CVarList(), 1, &results));
    // shared lives only in Player's environment, so peek returns nil and adds no entry to results.
    ASSERT_TRUE(w.k.RunScript("Other\\Other.lua", "peek", CVarList(), 1, &results));
    ASSERT_TRUE(w.k.RunScript("Other\\Other.lua", "loads_seen", CVarList(), 1, &results));
    ASSERT_EQ(results.GetCount(), 3u);  // peek's nil adds nothing
    EXPECT_STREQ(results.StringVal(0), "player");
    EXPECT_STREQ(results.StringVal(1), "other");
    EXPECT_EQ(results.IntVal(2), 1);  // loaded once; globals are read through
}

// ---- Scenario API ---------------------------------------------------------------

// A stand-in module: declares a small "player" class and answers the level
// operations from its properties, so the scenario plumbing is tested apart
// from the level system.
struct StubModule final : ILevelSystem {
    // One text per AddExp call: the player's id, the amount and the reason.
    std::vector<std::string> calls;
    // The old PlayerExp value given to OnExp on each change, in the order of the changes.
    std::vector<int32_t> oldExp;
    // The callbacks are static functions with no object, so OnExp reaches the module through this
    // pointer; AfterInit sets it, so OnExp relies on AfterInit having run first.
    static StubModule* self;

    // The class index comes as the first argument; the four properties it adds are the only ones a
    // "player" has, which is why the scenario rejects "Nope".
    static int OnCreateClass(IKernel* k, const ObjectId&, const ObjectId&, const IVarList& args) {
        const int c = args.IntVal(0);
        k->AddProperty(c, "Level", VTYPE_INT, true, "");
        k->AddProperty(c, "PlayerExp", VTYPE_INT, true, "");
        k->AddProperty(c, "GuildName", VTYPE_WIDESTR, true, "");
        k->AddProperty(c, "AddExpMulNpc", VTYPE_FLOAT, false, "");
        return 1;
    }
    // Watches PlayerExp under the name that AfterInit registers with OnExp; if the two names
    // differ, no change reaches OnExp.
    static int OnLoad(IKernel* k, const ObjectId& player, const ObjectId&, const IVarList&) {
        auto* critical = static_cast<ICriticalManagerSystem*>(k->FindLogicModule("CriticalManagerSystem"));
        critical->AddCritical(k, player, "PlayerExp", "Stub::C_OnExp");
        return 1;
    }
    // Records the value held before each change: setting 40 and then 45 records 0 and then 40.
    static int OnExp(IKernel*, const ObjectId&, const char*, const VarValue& old) {
        self->oldExp.push_back(old.value.intValue);
        return 1;
    }
    // Sets self before registering anything, then registers the class callbacks and the watch
    // handler. It returns whether that handler registration succeeded.
    bool AfterInit(IKernel* k) override {
        self = this;
        k->AddClassCallback("player", "OnCreateClass", OnCreateClass, 3);
        k->AddClassCallback("player", "OnLoad", OnLoad, 3);
        auto* critical = static_cast<ICriticalManagerSystem*>(k->FindLogicModule("CriticalManagerSystem"));
        return critical->RegisterCriticalFunc(k, OnExp, "Stub::C_OnExp");
    }
    // Succeeds only for a positive amount, so add_exp(p, 0) comes back false while add_exp(p, 10,
    // 2) comes back true.
    bool AddExp(IKernel*, const ObjectId& p, int32_t amount, ExpReason reason) override {
        calls.push_back("AddExp " + ObjectToString(p) + " " + std::to_string(amount) + " " +
                        std::to_string(reason));
        return amount > 0;
    }
    int32_t GetLevel(IKernel* k, const ObjectId& p) override { return k->QueryInt(p, "Level"); }
    int32_t GetMaxLevel() override { return 60; }
    // Reason 0 gives 1.5 and any other reason 1.0; host.exp_mul(p) == 1.5 thus shows that a
    // missing reason is passed as 0.
    float GetExpMul(IKernel*, const ObjectId&, ExpReason reason) override {
        return reason == 0 ? 1.5f : 1.0f;
    }
    // 100 per level, so level 2 needs 200; zero or a negative level needs 0.
    uint32_t GetUpgradeExp(int32_t level) override { return level > 0 ? 100u * level : 0u; }
};
StubModule* StubModule::self = nullptr;

TEST(RefhostLua, ScenarioApiDrivesTheHostAndTheModuleInterface) {
    testsupport::TempDir dir;
    refhost::Host host(dir.Path());
    StubModule module;
    // The module is given to the host before Start, which runs its AfterInit.
    host.UseModule(&module);
    ASSERT_TRUE(host.Start()) << host.Error();
    std::vector<std::string> printed;
    // Collects each line the scenario's print produces, so nothing is written to the console.
    host.SetPrintSink([&](const std::string& line) { printed.push_back(line); });

    // AddExpMulNpc is given as the integer 1 but reads back as a float, because the property is a
    // float.
    const bool ran = host.RunScenarioText(R"(
        local p = host.player{ Level = 3, GuildName = "W\u{f6}lfe", AddExpMulNpc = 1 }
        assert(host.get(p, "Level") == 3)
        assert(host.get(p, "GuildName") == "W\u{f6}lfe")
        assert(math.type(host.get(p, "AddExpMulNpc")) == "float")
        assert(host.get(p, "Nope") == nil)
        host.set(p, "PlayerExp", 40)
        host.set(p, "PlayerExp", 45)
        assert(host.add_exp(p, 10, 2) == true)
        assert(host.add_exp(p, 0) == false)
        assert(host.exp_mul(p) == 1.5 and host.exp_mul(p, 1) == 1.0)
        assert(host.level(p) == 3 and host.max_level() == 60 and host.upgrade_exp(2) == 200)
        assert(host.scene() == host.scene() and host.scene() ~= p)
        host.world("ExpMulNpc", 0.5)
        host.prize(5001, 1)
        host.unenthrall(p, 3)
        assert(host.area("W\u{f6}lfe", 50) == 0)
        assert(host.area("Bears", 10) == 1)
        print("done", p, 1.5)
    )");
    ASSERT_TRUE(ran) << host.Error();

    IKernel& k = host.kernel();
    ASSERT_EQ(printed.size(), 1u);
    // print separates its values with tabs, as Lua's print does; only the leading "done" is
    // checked because p prints as an id.
    EXPECT_EQ(printed[0].rfind("done\t", 0), 0u);
    // One entry per host.set of PlayerExp: 0 before 40 was set, and 40 before 45 was set.
    EXPECT_EQ(module.oldExp, (std::vector<int32_t>{0, 40}));
    ASSERT_EQ(module.calls.size(), 2u);
    // Only the tail is compared, the amount 10 and the reason 2, because the player's id varies
    // from run to run.
    EXPECT_EQ(module.calls[0].substr(module.calls[0].size() - 5), " 10 2");
    auto& siblings = host.siblings();
    // host.world stores the number 0.5 as the config string "0.5".
    EXPECT_STREQ(siblings.gameWorld.GetWorldConfig(&k, "ExpMulNpc"), "0.5");
    EXPECT_EQ(siblings.multiPrize.GetPrizeMul(&k, 5001), 1.0f);
    const uint32_t space = k.GetPubSpaceIndex(u"Pub_AreaSpace");
    // The area name is searched in column 3 of the public record, and its value 50 is read from
    // column 5 of that row.
    const uint32_t row = k.FindPubRecordRowWideStr(space, "AreaPublicRec", 3, u"W\u00f6lfe");
    EXPECT_EQ(row, 0u);
    EXPECT_EQ(k.QueryPubRecordInt(space, "AreaPublicRec", row, 5), 50);
    // The scenario's own writes are not effects of the module.
    EXPECT_EQ(host.kernel().GetTranscript().OfKind(EventKind::Set).size(), 0u);
}

// A scenario chunk that must stop, and a part of the message it must give.
struct ScenarioMistake {
    std::string code;
    std::string message;
};

// Runs each chunk on the same host in order, so every later case also shows the host still works
// after an earlier stop. Error() holds the message of the latest run.
void ExpectEachStopsTheScenario(refhost::Host& host, const std::vector<ScenarioMistake>& cases) {
    for (const ScenarioMistake& c : cases) {
        EXPECT_FALSE(host.RunScenarioText(c.code)) << c.code;
        EXPECT_NE(host.Error().find(c.message), std::string::npos) << c.code << ": " << host.Error();
    }
}

TEST(RefhostLua, ScenarioMistakesStopTheScenarioWithAClearMessage) {
    testsupport::TempDir dir;
    refhost::Host host(dir.Path());
    StubModule module;
    host.UseModule(&module);
    ASSERT_TRUE(host.Start()) << host.Error();
    ExpectEachStopsTheScenario(host, {
        {"host.player{ Nope = 1 }", "class \"player\" has no property \"Nope\""},
        {"host.player{ Level = 1.5 }", "property \"Level\" is int"},
        {"host.player{ GuildName = 3 }", "property \"GuildName\" is wide string"},
        {"host.player{ 1 }", "property names must be strings"},
        {"host.player(5)", "must be a table"},
        {"host.set(host.player{}, 'Level', 'x')", "property \"Level\" is int"},
        {"host.set(host.player{}, 'Nope', 1)", "has no property \"Nope\""},
        {"host.add_exp('p', 1)", "host.add_exp: argument 1 must be an object"},
        {"host.add_exp(host.player{}, 1.5)", "host.add_exp: argument 2 must be an integer"},
        {"host.world('k', {})", "host.world: argument 2 must be a string"},
        {"error('scenario gave up')", "scenario gave up"},
        {"local x = nil; x()", "attempt to call"},
    });
    // After twelve stopped scenarios the host still runs a plain chunk.
    EXPECT_TRUE(host.RunScenarioText("return 1"));
    // Scenario errors are the host's, not script errors of the module.
    EXPECT_TRUE(host.kernel().GetTranscript().OfKind(EventKind::ScriptError).empty());

    // This host never gets a module and is never started, so scenarios cannot run, a missing
    // scenario file fails, and Start without a module fails.
    refhost::Host empty(dir.Path());
    EXPECT_FALSE(empty.RunScenarioText("host.max_level()"));
    EXPECT_NE(empty.Error().find("no module is running"), std::string::npos) << empty.Error();
    EXPECT_FALSE(empty.RunScenarioFile(dir.Path() + "missing.lua"));
    EXPECT_FALSE(empty.Start());
}

// host.write_file and host.read_file reach files below the resource folder
// only: a name that climbs out, is absolute, or passes through a link that
// leads out is refused with a message, and nothing is written.
TEST(RefhostLua, ScenarioFilesStayInsideTheResourceFolder) {
    testsupport::TempDir outside;
    testsupport::TempDir dir;
    // A link inside the resource folder that points at a folder outside it.
    std::filesystem::create_symlink(outside.Path(), dir.Path() + "out");
    dir.Write("Rule/LevelDefine.ini", "[PlayerLevelDefine]\nMaxLevel=3\n");
    refhost::Host host(dir.Path());
    StubModule module;
    host.UseModule(&module);
    ASSERT_TRUE(host.Start()) << host.Error();

    ASSERT_TRUE(host.RunScenarioText(R"(
        assert(host.read_file("Rule/LevelDefine.ini") == "[PlayerLevelDefine]\nMaxLevel=3\n")
        assert(host.read_file("Rule\\Missing.ini") == nil)
        host.write_file("Rule\\LevelDefine.ini", "[PlayerLevelDefine]\nMaxLevel=4\n")
        host.write_file("New/Deep/file.txt", "a\0b")
        assert(host.read_file("New/Deep/file.txt") == "a\0b")
    )")) << host.Error();
    EXPECT_EQ(testsupport::TempDir::Read(dir.Path() + "Rule/LevelDefine.ini"),
              "[PlayerLevelDefine]\nMaxLevel=4\n");
    // Built with an explicit length because the const char* constructor would stop at the NUL.
    EXPECT_EQ(testsupport::TempDir::Read(dir.Path() + "New/Deep/file.txt"), std::string("a\0b", 3));

    ExpectEachStopsTheScenario(host, {
        {"host.write_file('../escaped.txt', 'x')", "leads out of the resource folder"},
        {"host.write_file('Rule/../../escaped.txt', 'x')", "leads out of the resource folder"},
        {"host.write_file('..\\\\escaped.txt', 'x')", "leads out of the resource folder"},
        {"host.write_file('out/escaped.txt', 'x')", "leads out of the resource folder"},
        {"host.read_file('out/escaped.txt')", "leads out of the resource folder"},
        {"host.write_file('/tmp/escaped.txt', 'x')", "is absolute"},
        {"host.write_file('', 'x')", "the file name is empty"},
        {"host.write_file('Rule', 'x')", "cannot write 'Rule'"},
        {"host.read_file('Rule')", "cannot read 'Rule'"},
        {"host.write_file('a.txt')", "host.write_file: argument 2 must be a string"},
    });
    // Nothing reached the outside folder or the folder's parent, and Rule is still a folder after
    // the write attempt on it.
    EXPECT_TRUE(std::filesystem::is_empty(outside.Path()));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "../escaped.txt"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() + "Rule"));
}

// Faults mended: a NUL cut the name in silence ("ok.txt\0/../../x" wrote
// ok.txt); a link inside the folder to a missing file outside it was
// replaced by a plain file; a name too long for the file system was said to
// lead out of the folder.
TEST(RefhostLua, ScenarioFileNamesThatCannotBeTakenAsGivenStopTheScenario) {
    testsupport::TempDir outside;
    testsupport::TempDir dir;
    const std::string dangling = dir.Path() + "dangling.txt";
    // Dangling links: one to a missing file and one to a missing folder, both outside the resource
    // folder.
    std::filesystem::create_symlink(outside.Path() + "missing.txt", dangling);
    std::filesystem::create_symlink(outside.Path() + "missing", dir.Path() + "gone");
    refhost::Host host(dir.Path());
    StubModule module;
    host.UseModule(&module);
    ASSERT_TRUE(host.Start()) << host.Error();
    // 300 bytes, more than a single name part may hold, so the write must stop with a length
    // message instead of a message about leaving the folder.
    const std::string longPart(300, 'n');
    ExpectEachStopsTheScenario(host, {
        {"host.write_file('ok.txt\\0/../../x', 'x')", "holds a NUL byte (after 'ok.txt')"},
        {"host.read_file('ok.txt\\0')", "holds a NUL byte"},
        {"host.write_file('dangling.txt', 'x')", "'dangling.txt' leads out of the resource folder"},
        {"host.write_file('gone/file.txt', 'x')", "'gone/file.txt' leads out of the resource folder"},
        {"host.read_file('dangling.txt')", "leads out of the resource folder"},
        {"host.write_file('" + longPart + "', 'x')", "a part of the file name is 300 bytes long"},
        {"host.write_file('a/" + longPart + "/b', 'x')", "a part of the file name is 300 bytes long"},
    });
    // The link is still a link and the outside folder is still empty, so the refused writes
    // changed nothing.
    EXPECT_TRUE(std::filesystem::is_symlink(dangling));
    EXPECT_TRUE(std::filesystem::is_empty(outside.Path()));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "ok.txt"));
    // A name at the file system's limit is a name like any other.
    const std::string longest(255, 'm');
    EXPECT_TRUE(host.RunScenarioText("host.write_file('" + longest + "', 'x')")) << host.Error();
    EXPECT_EQ(testsupport::TempDir::Read(dir.Path() + longest), "x");
}

// host.write_file under failing file calls: every failure stops the
// scenario, and the file holds its old content or the new, never a part.
TEST(RefhostLua, ScenarioWriteUnderFileFaultsKeepsTheOldContentOrTheNew) {
    testsupport::TempDir dir;
    const std::string path = dir.Path() + "Rule/LevelDefine.ini";
    const std::string before = "[PlayerLevelDefine]\nMaxLevel=3\n";
    // Longer than the old content, so a write cut short can show as a content that is neither old
    // nor new.
    const std::string after = "[PlayerLevelDefine]\nMaxLevel=40\n" + std::string(100, ';') + "\n";
    refhost::Host host(dir.Path());
    StubModule module;
    host.UseModule(&module);
    ASSERT_TRUE(host.Start()) << host.Error();
    // In C++ \\n puts a \n escape into the Lua source, so the text written equals `after` byte for
    // byte.
    const std::string scenario = "host.write_file('Rule/LevelDefine.ini', '" +
                                 std::string("[PlayerLevelDefine]\\nMaxLevel=40\\n") + std::string(100, ';') + "\\n')";
    // The first lambda restores the old content before each round; the second runs the write with
    // faults set up for that round and checks the result, and the number returned is checked
    // below.
    const size_t calls = testsupport::SweepFileFaults(
        [&] { dir.Write("Rule/LevelDefine.ini", before); },
        [&](size_t failAt, testsupport::FileFaults& faults) {
            const bool ran = host.RunScenarioText(scenario);
            const std::string content = testsupport::TempDir::Read(path);
            // When an injected failure happened in this round, the scenario must stop and name the
            // file it could not write.
            if (faults.Failed()) {
                EXPECT_FALSE(ran) << "call " << failAt;
                EXPECT_NE(host.Error().find("cannot write 'Rule/LevelDefine.ini'"), std::string::npos)
                    << host.Error();
            } else {
                EXPECT_TRUE(ran) << host.Error();
            }
            // Whatever happened, the file holds either the whole old text or the whole new text,
            // never a part of one.
            EXPECT_TRUE(content == before || content == after) << "call " << failAt << ": " << content;
            // Exactly one entry in Rule: the write leaves no extra file behind, whether it failed
            // or not.
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path() + "Rule"),
                                    std::filesystem::directory_iterator()), 1) << "call " << failAt;
        });
    EXPECT_GE(calls, 5u);  // open, write, fsync, close, rename
    // After all the rounds the file holds the new content, so the final round wrote it in full.
    EXPECT_EQ(testsupport::TempDir::Read(path), after);
}

}  // namespace
