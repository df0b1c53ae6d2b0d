// Life cycle of the level system: binding to the siblings, the report of a
// missing one, the registrations, and calls that arrive before the module is
// initialised.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Utility/VarList.h"
#include "level/LevelCallbacks.h"
#include "level/LevelGlobals.h"
#include "tests/level_fixture.h"

namespace {

using leveltest::LevelWorld;
using refhost::EventKind;
using refhost::Value;

// The seven pointers Init sets, in lookup order.
std::vector<const void*> BoundPointers(const LevelSystem& module) {
    // The order must match refhost::SiblingSet::kNames, because the tests compare entry i with the
    // sibling that ByName returns for kNames[i].
    return {module.GameWorld(),  module.Guild(),        module.Unenthrall(),
            level::g_sysInfo,    level::g_areaPublic,   level::g_multiPrize,
            level::g_criticalManager};
}

// Each case removes one sibling before Init. Init must then return false, report that sibling in
// four events, ask for no module after it, and leave its pointer and every later one null.
TEST(LevelLifecycle, InitStopsAtTheFirstMissingSiblingAndReportsItsLine) {
    struct Case {
        const char* missing;
        // Index of the missing sibling in BoundPointers and in the lookup sequence, from 0 to 6.
        int position;  // in lookup order
        // The number expected inside the location text ".\LevelSystem (n)" that is traced and
        // echoed with the message.
        int line;
    };
    const Case cases[] = {
        {"GameWorldSystem", 0, 91},  {"GuildSystem", 1, 92},      {"UnenthrallSystem", 2, 93},
        {"SysInfoSystem", 3, 94},    {"AreaPublicSystem", 4, 96}, {"MultiPrizeSystem", 5, 97},
        {"CriticalManagerSystem", 6, 98},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        LevelWorld world;
        // Removed before Init, so the lookup for this name finds nothing.
        world.siblings().Unregister(c.missing);
        // The call log starts only now, so the FindLogicModule count below holds Init's lookups
        // alone.
        world.kernel().EnableCallLog(true);

        EXPECT_FALSE(world.module.Init(&world.kernel()));

        const std::string message = std::string("Not exist ") + c.missing + " module!";
        const std::string location = ".\\LevelSystem (" + std::to_string(c.line) + ")";
        std::vector<std::string> events;
        for (const auto& event : world.transcript().Events())
            events.push_back(std::string(refhost::EventName(event.kind)) + " " + event.text);
        // The expected order is both texts traced first, then both echoed.
        EXPECT_EQ(events, (std::vector<std::string>{"trace " + message, "trace " + location,
                                                    "echo " + message, "echo " + location}));

        int lookups = 0;
        // Each comparison adds 0 or 1. If GuildSystem (position 1) is missing, the log must hold 2
        // lookups: GameWorldSystem, then the failed GuildSystem.
        for (const auto& call : world.kernel().CallLog()) lookups += call.op == "FindLogicModule";
        EXPECT_EQ(lookups, c.position + 1) << "the modules after the missing one are not asked for";

        const std::vector<const void*> bound = BoundPointers(world.module);
        for (int i = 0; i < 7; ++i) {
            // Siblings found before the missing one stay bound, and it and all after it are null.
            // For position 3, entries 0 to 2 point at siblings and entries 3 to 6 are null.
            const void* expected =
                i < c.position ? world.siblings().ByName(refhost::SiblingSet::kNames[i]) : nullptr;
            EXPECT_EQ(bound[i], expected) << refhost::SiblingSet::kNames[i];
        }
        // g_levelSystem must point at the module even though Init failed.
        EXPECT_EQ(level::g_levelSystem, &world.module) << "set first, kept after a failure";
        EXPECT_EQ(world.module.GetMaxLevel(), 0);
        EXPECT_TRUE(world.module.LevelTable().empty()) << "the table is not loaded";
    }
}

// With no sibling removed, Init returns true, binds all seven pointers, loads the table and leaves
// the transcript empty.
TEST(LevelLifecycle, InitWithEverySiblingBindsAllAndLoadsTheTableSilently) {
    LevelWorld world;
    EXPECT_TRUE(world.module.Init(&world.kernel()));
    const std::vector<const void*> bound = BoundPointers(world.module);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(bound[i], world.siblings().ByName(refhost::SiblingSet::kNames[i]));
    EXPECT_EQ(world.module.GetMaxLevel(), 10);
    // Eleven entries for a MaxLevel of 10, one for each level from 0 to 10.
    EXPECT_EQ(world.module.LevelTable().size(), 11u);
    EXPECT_EQ(world.transcript().Size(), 0u) << "nothing is traced or echoed";
}

// The kernel registrations, as "op name name".
std::vector<std::string> Registrations(refhost::Kernel& kernel) {
    // Collects only class callbacks and function declarations from the call log, in call order.
    std::vector<std::string> out;
    for (const auto& call : kernel.CallLog()) {
        if (call.op != "AddClassCallback" && call.op != "DeclareFunction") continue;
        std::string text = call.op;
        // At most the first two arguments are kept, so "AddClassCallback player OnLoad" drops any
        // later argument such as the 3 passed in the test below.
        for (size_t i = 0; i < call.args.size() && i < 2; ++i) text += " " + call.args[i];
        out.push_back(text);
    }
    return out;
}

// Expected order of AfterInit's kernel registrations. The critical manager's registration is
// checked on the sibling stub instead.
const std::vector<std::string> kRegistrations = {
    "AddClassCallback player OnCreateClass", "AddClassCallback player OnCreate",
    "AddClassCallback player OnLoad",        "AddClassCallback BaseScene OnCreateClass",
    "DeclareFunction zo_addexp",             "DeclareFunction zo_role_max_level",
    "DeclareFunction zo_role_upgrade_exp",   "DeclareFunction zo_reload_level_table",
};

// The level rules' eight registrations (the critical manager's last), then
// the reload function.
TEST(LevelLifecycle, AfterInitRegistersTheHandlersInOrder) {
    LevelWorld world;
    ASSERT_TRUE(world.module.Init(&world.kernel()));
    // The log is enabled after Init, so only AfterInit's calls are compared.
    world.kernel().EnableCallLog(true);
    EXPECT_TRUE(world.module.AfterInit(&world.kernel()));
    EXPECT_EQ(Registrations(world.kernel()), kRegistrations);
    EXPECT_TRUE(world.siblings().critical.IsRegistered("LevelSystem::C_OnExpChanged"));
    EXPECT_EQ(world.transcript().Size(), 0u);
    // Shut returns true, and the loaded table and MaxLevel are still in place afterwards.
    EXPECT_TRUE(world.module.Shut());
    EXPECT_EQ(world.module.GetMaxLevel(), 10) << "Shut changes nothing";
}

// A host that goes on after a failed Init (no critical manager) gets the
// other registrations and working classes; nothing touches the missing module.
TEST(LevelLifecycle, AfterInitAfterAFailedInitSkipsTheMissingCriticalManager) {
    // Init fails on the last lookup, so the six other siblings are already bound.
    LevelWorld world;
    world.siblings().Unregister("CriticalManagerSystem");
    ASSERT_FALSE(world.module.Init(&world.kernel()));
    world.kernel().EnableCallLog(true);
    EXPECT_TRUE(world.module.AfterInit(&world.kernel()));
    EXPECT_EQ(Registrations(world.kernel()), kRegistrations);
    // AfterInit still returns true and makes the same kernel registrations, but nothing is
    // registered with the absent critical manager.
    EXPECT_FALSE(world.siblings().critical.IsRegistered("LevelSystem::C_OnExpChanged"));

    // Creating and loading a player exercises the class callbacks that AfterInit registered.
    ASSERT_GE(world.kernel().CreateClass("player"), 1);
    const ObjectId player = world.kernel().NewObject("player");
    EXPECT_TRUE(world.kernel().LoadObject(player));
    EXPECT_EQ(world.kernel().GetWatch(player, "PlayerExp"), 0u);
}

// Callbacks, the change handler and the script functions reached before any
// Init: no module to call, so they do what needs none and return 1.
TEST(LevelLifecycle, HandlersReachedBeforeInitDoNothingHarmful) {
    // Clears the level globals so that no module from an earlier test is reached through them.
    testsupport::ResetLevelGlobals();
    refhost::Host host(leveltest::LevelData());
    refhost::Kernel& kernel = host.kernel();
    // The handlers are registered directly on a bare host, so no LevelSystem has been initialised
    // when they run.
    kernel.AddClassCallback("player", "OnCreateClass", level::OnCreateClass, 3);
    kernel.AddClassCallback("player", "OnCreate", level::OnCreate, 3);
    kernel.AddClassCallback("player", "OnLoad", level::OnLoad, 3);
    kernel.DeclareFunction("zo_addexp", level::ScriptAddExp);
    kernel.DeclareFunction("zo_role_max_level", level::ScriptRoleMaxLevel);
    kernel.DeclareFunction("zo_role_upgrade_exp", level::ScriptRoleUpgradeExp);

    ASSERT_GE(kernel.CreateClass("player"), 1);
    // The class callback still declares PlayerExp although no module exists.
    ASSERT_NE(kernel.FindClass("player")->FindProperty("PlayerExp"), nullptr)
        << "the schema needs no module";
    const ObjectId player = kernel.NewObject("player");
    // A level of 3 is set before loading. PlayerUpgradeExp is still expected to be 0, since no
    // table is there to read.
    ASSERT_TRUE(kernel.HostSet(player, "Level", Value::Int(3)));
    EXPECT_TRUE(kernel.LoadObject(player));
    EXPECT_EQ(kernel.HostGet(player, "PlayerUpgradeExp").AsInt(), 0);
    EXPECT_EQ(kernel.GetWatch(player, "PlayerExp"), 0u);

    // zo_addexp arguments: the player, an amount of 50, and reason 0.
    CVarList args;
    args.AddObject(player);
    args.AddInt(50);
    args.AddInt(0);
    CVarList results;
    EXPECT_TRUE(kernel.CallFunction("zo_addexp", args, &results));
    EXPECT_TRUE(kernel.CallFunction("zo_role_max_level", CVarList(), &results));
    CVarList level;
    level.AddInt(2);
    EXPECT_TRUE(kernel.CallFunction("zo_role_upgrade_exp", level, &results));
    // The one results list is shared by all three calls, so a count of 0 shows that none of them
    // pushed an answer.
    EXPECT_EQ(results.GetCount(), 0u) << "no answer without a module";
    EXPECT_EQ(kernel.HostGet(player, "PlayerExp").AsInt(), 0);

    // The handler still takes and removes the reason.
    kernel.AddData(player, "AddLevelReason", VTYPE_INT);
    kernel.SetDataInt(player, "AddLevelReason", 0);
    ASSERT_TRUE(kernel.HostSet(player, "PlayerExp", Value::Int(500)));
    const Value old = Value::Int(0);
    // The change handler is called directly with an old value of 0 and a stored value of 500. It
    // returns 1 and deletes AddLevelReason, but leaves Level at 3 and PlayerExp at 500.
    EXPECT_EQ(LevelSystem::C_OnExpChanged(&kernel, player, "PlayerExp", old.ToVarValue()), 1);
    EXPECT_FALSE(kernel.FindData(player, "AddLevelReason"));
    EXPECT_EQ(kernel.HostGet(player, "Level").AsInt(), 3);
    EXPECT_EQ(kernel.HostGet(player, "PlayerExp").AsInt(), 500);
    EXPECT_TRUE(kernel.GetTranscript().OfKind(EventKind::ScriptError).empty());
}

}  // namespace
