// The script functions: the first argument fault is reported with its fixed
// message and nothing else happens; valid calls answer the module's result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Utility/VarList.h"
#include "tests/level_fixture.h"

namespace {

using leveltest::LevelWorld;
using refhost::EventKind;
using refhost::Value;

// Only the type of this value is used: the case loop swaps any object argument for the player of
// its own world, so the empty ObjectId is never passed to a function.
const Value kPlayer = Value::Object(ObjectId{});  // replaced by the test's player

// One call of a script function: its arguments, the single script error it must raise or none, and
// the answers it must return, compared as text so ints, floats and strings need no separate
// checks.
struct ScriptCase {
    const char* function;
    std::vector<Value> args;
    const char* error;                 // "" when the call is valid
    std::vector<std::string> results;  // answers, as text
};

TEST(LevelScript, FunctionsCheckTheirArgumentsInOrder) {
    const Value p = kPlayer;
    const Value i = Value::Int(1);
    const Value f = Value::Float(1.5f);
    const Value s = Value::String("1");
    // The count is checked before any type, and only the first wrong argument is reported: {i, f,
    // s} is wrong in all three places, yet only argument 1 is named. zo_addexp with amount 0
    // answers 0 and grants nothing; with amount 25 it answers 1.
    const ScriptCase cases[] = {
        {"zo_addexp", {p, Value::Int(25)}, "zo_addexp argument number error", {}},
        {"zo_addexp", {p, i, i, i}, "zo_addexp argument number error", {}},
        {"zo_addexp", {i, f, s}, "zo_addexp argument 1 not object", {}},
        {"zo_addexp", {p, f, i}, "zo_addexp argument 2 not int", {}},
        {"zo_addexp", {p, s, i}, "zo_addexp argument 2 not int", {}},
        {"zo_addexp", {p, i, f}, "zo_addexp argument 3 not int", {}},
        {"zo_addexp", {p, i, s}, "zo_addexp argument 3 not int", {}},
        {"zo_addexp", {p, Value::Int(0), i}, "", {"0"}},
        {"zo_addexp", {p, Value::Int(25), i}, "", {"1"}},
        {"zo_role_max_level", {}, "", {"10"}},
        {"zo_role_max_level", {i}, "zo_role_max_level argument number error", {}},
        {"zo_role_upgrade_exp", {Value::Int(9)}, "", {"500"}},
        {"zo_role_upgrade_exp", {Value::Int(10)}, "", {"0"}},
        {"zo_role_upgrade_exp", {Value::Int(0)}, "", {"0"}},
        {"zo_role_upgrade_exp", {}, "zo_role_upgrade_exp argument number error", {}},
        {"zo_role_upgrade_exp", {i, i}, "zo_role_upgrade_exp argument number error", {}},
        {"zo_role_upgrade_exp", {f}, "zo_role_upgrade_exp argument 1 not int", {}},
        {"zo_role_upgrade_exp", {p}, "zo_role_upgrade_exp argument 1 not int", {}},
        {"zo_reload_level_table", {}, "", {"1"}},
        {"zo_reload_level_table", {i, i}, "zo_reload_level_table argument number error", {}},
        {"zo_reload_level_table", {s}, "zo_reload_level_table argument 1 not bool", {}},
    };
    // A fresh world per case keeps the experience, commands and script errors of one call out of
    // the next.
    for (const ScriptCase& c : cases) {
        LevelWorld world;
        world.Start();
        // The player's id exists only once this world is started, which is why object arguments
        // are filled in here and not in the table.
        const ObjectId player = world.UnloadedPlayer();
        CVarList args;
        std::string shown = c.function;
        for (const Value& arg : c.args) {
            const Value actual = arg.type == VTYPE_OBJECT ? Value::Object(player) : arg;
            actual.AppendTo(args);
            // The call and the text of each argument become the trace, so a failing case names the
            // exact call.
            shown += " " + actual.ToText();
        }
        SCOPED_TRACE(shown);
        CVarList results;
        // The call itself succeeds even with bad arguments; the fault shows only as a ScriptError
        // event in the transcript.
        ASSERT_TRUE(world.kernel().CallFunction(c.function, args, &results));

        std::vector<std::string> answers;
        for (uint64_t k = 0; k < results.GetCount(); ++k)
            answers.push_back(Value::FromList(results, k).ToText());
        EXPECT_EQ(answers, c.results);
        // An empty error text means that no script error may be logged at all.
        const std::vector<std::string> expectedErrors =
            *c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{};
        EXPECT_EQ(world.transcript().Texts(EventKind::ScriptError), expectedErrors);
        // Only the zo_addexp case that answers 1 grants anything, and it grants 25, so every other
        // case must leave PlayerExp at 0 and send no command.
        const bool granted =
            std::string(c.function) == "zo_addexp" && c.results == std::vector<std::string>{"1"};
        EXPECT_EQ(world.Int(player, "PlayerExp"), granted ? 25 : 0);
        if (!granted) {
            EXPECT_TRUE(world.Commands().empty());
        }
    }
}

// The declared names are reachable from the game's Lua scripts.
TEST(LevelScript, ScriptsReachTheFunctionsByName) {
    LevelWorld world;
    world.Start();
    CVarList results;
    // The call with 1.5 raises the not-int error and adds no value, so three calls give two
    // results: 10 as the maximum level and 60 as the upgrade experience for level 4.
    ASSERT_TRUE(world.kernel().RunLua(
        "return zo_role_max_level(), zo_role_upgrade_exp(4), zo_role_upgrade_exp(1.5)", &results));
    ASSERT_EQ(results.GetCount(), 2u);
    EXPECT_EQ(results.IntVal(0), 10);
    EXPECT_EQ(results.IntVal(1), 60);
    EXPECT_EQ(world.transcript().Texts(EventKind::ScriptError),
              std::vector<std::string>{"zo_role_upgrade_exp argument 1 not int"});
}

}  // namespace
