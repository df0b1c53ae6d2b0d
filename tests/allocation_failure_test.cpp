// Allocation failures inside the module's entry points. Each sweep makes the
// n-th allocation of one call fail (std::bad_alloc), for n = 1, 2, ... until
// the call runs through without meeting it, each time on a fresh module: no
// exception leaves the module, a call that answers failure says why in an
// Echo line, and the level table is the old one or the new one, never a mix.
// Before, the exception left Init, AddExp, the script functions and the
// class callbacks, through a C script engine or a host that does not catch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Utility/VarList.h"
#include "level/LevelCallbacks.h"
#include "refhost/lib/ScriptEngine.h"
#include "tests/level_fixture.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TempDir.h"

// The system TinyXML is not exception-safe: an allocation that fails in the
// middle of a parse leaks the nodes built so far. The leak is the library's;
// every other block is still checked.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libtinyxml.so";
}

namespace {

using leveltest::LevelWorld;
using refhost::EventKind;
using refhost::Value;

constexpr const char* kLevelFile = "Rule/LevelDefine.ini";

struct Table {
    int32_t maxLevel;
    std::vector<uint32_t> entries;
    bool operator==(const Table& other) const {
        return maxLevel == other.maxLevel && entries == other.entries;
    }
};

const Table kEmpty = {0, {}};
const Table kTestTable = {10, {0, 0, 10, 20, 40, 60, 100, 200, 300, 400, 500}};
const Table kNewTable = {4, {0, 0, 7, 8, 9}};
const char* const kNewLevelFile =
    "[PlayerLevelDefine]\nMaxLevel=4\n[PlayerLevelUpgradeExp]\n2=7\n3=8\n4=9\n";

// The level test data in a folder of its own; the level-up script grants,
// so a grant's level-up runs the script and a script function inside it.
struct Resources {
    testsupport::TempDir dir;
    Resources() {
        for (const char* file : {kLevelFile, "Struct/LevelSystem.xml"})
            dir.Write(file, testsupport::TempDir::Read(leveltest::LevelData() + file));
        dir.Write("Player/Player.lua", "function on_levelup(player, old, new) zo_addexp(player, 7, 5) end\n");
    }
};

Table TableOf(const LevelSystem& module) {
    LevelSystem& levels = const_cast<LevelSystem&>(module);
    return {levels.GetMaxLevel(), module.LevelTable()};
}

// A script call without arguments, as "zo_reload_level_table" is made.
class NoArguments final : public refhost::ScriptCallContext {
public:
    explicit NoArguments(refhost::Kernel& kernel) : ScriptCallContext(kernel) {}
    int ArgCount() const override { return 0; }
    Value Arg(int /*index*/) const override { return Value(); }
    bool ArgIsInt(int /*index*/) const override { return false; }
};

bool EchoedOutOfMemory(LevelWorld& world, const std::string& where) {
    for (const std::string& line : world.transcript().Texts(EventKind::Echo))
        if (line == "[Error]" + where + ": out of memory; the call failed") return true;
    return false;
}

// Runs attempt(n) for n = 1, 2, ... until an attempt meets no failure (it
// answers whether the n-th allocation came); stops at the first broken check.
template <typename Attempt>
void Sweep(Attempt attempt) {
    uint64_t n = 1;
    for (; attempt(n) && !::testing::Test::HasFailure(); ++n) ASSERT_LT(n, 100000u);
    EXPECT_GT(n, 1u) << "the call allocated nothing";
    ::testing::Test::RecordProperty("allocations", static_cast<int>(n - 1));
}

// Calls `call` with its n-th allocation failing; false when an exception
// came out of it.
template <typename Call>
bool CallFailingAt(uint64_t n, bool& happened, Call call) {
    testsupport::AllocationFailure failure(n);
    try {
        call();
    } catch (...) {
        happened = failure.Happened();
        ADD_FAILURE() << "an exception left the module at allocation " << n;
        return false;
    }
    happened = failure.Happened();
    return true;
}

TEST(AllocationFailure, InitLoadsTheWholeTableOrNone) {
    Resources resources;
    Sweep([&](uint64_t n) {
        SCOPED_TRACE("allocation " + std::to_string(n));
        LevelWorld world(resources.dir.Path());
        bool happened = false;
        bool answer = false;
        CallFailingAt(n, happened, [&] { answer = world.module.Init(&world.kernel()); });
        const Table table = TableOf(world.module);
        EXPECT_TRUE(table == kEmpty || table == kTestTable) << "M " << table.maxLevel;
        if (answer) {
            EXPECT_EQ(table, kTestTable);
        } else {
            EXPECT_TRUE(EchoedOutOfMemory(world, "LevelSystem::Init"));
        }
        return happened;
    });
}

TEST(AllocationFailure, GrantWithALevelUpThrowsNothing) {
    Resources resources;
    Sweep([&](uint64_t n) {
        SCOPED_TRACE("allocation " + std::to_string(n));
        LevelWorld world(resources.dir.Path());
        world.Start();
        const ObjectId player = world.LoadedPlayer({{"Level", Value::Int(1)}});
        bool happened = false;
        bool answer = false;
        CallFailingAt(n, happened, [&] { answer = world.api().AddExp(&world.kernel(), player, 35, 1); });
        EXPECT_EQ(TableOf(world.module), kTestTable);
        if (!answer) {
            EXPECT_TRUE(EchoedOutOfMemory(world, "LevelSystem::AddExp"));
        }
        if (!happened) {
            EXPECT_EQ(world.Int(player, "Level"), 3);
            EXPECT_EQ(world.Int(player, "PlayerExp"), 12);
        }
        return happened;
    });
}

TEST(AllocationFailure, ReloadKeepsTheOldTableOrTakesTheNewOneWhole) {
    Resources resources;
    Sweep([&](uint64_t n) {
        SCOPED_TRACE("allocation " + std::to_string(n));
        testsupport::TempDir dir;
        for (const char* file : {kLevelFile, "Struct/LevelSystem.xml", "Player/Player.lua"})
            dir.Write(file, testsupport::TempDir::Read(resources.dir.Path() + file));
        LevelWorld world(dir.Path());
        world.Start();
        dir.Write(kLevelFile, kNewLevelFile);
        NoArguments context(world.kernel());
        bool happened = false;
        CallFailingAt(n, happened, [&] { level::ScriptReloadLevelTable(&context); });
        const Table table = TableOf(world.module);
        EXPECT_TRUE(table == kTestTable || table == kNewTable) << "M " << table.maxLevel;
        const std::vector<Value>& results = context.Results();
        if (results.size() == 1) {
            EXPECT_EQ(table, results[0].i != 0 ? kNewTable : kTestTable);
            if (results[0].i == 0) {
                EXPECT_TRUE(EchoedOutOfMemory(world, "LevelSystem::ReloadLevelTable"));
            }
        }
        if (!happened) {
            EXPECT_EQ(table, kNewTable);
        }
        return happened;
    });
}

TEST(AllocationFailure, SchemaLoadThrowsNothing) {
    Resources resources;
    Sweep([&](uint64_t n) {
        SCOPED_TRACE("allocation " + std::to_string(n));
        refhost::Kernel kernel(resources.dir.Path());
        const int classIndex = kernel.CreateClass("player");
        CVarList args;
        args.AddInt(classIndex);
        bool happened = false;
        int answer = 0;
        CallFailingAt(n, happened, [&] { answer = level::OnCreateClass(&kernel, {}, {}, args); });
        EXPECT_EQ(answer, 1);
        if (!happened) {
            EXPECT_GT(kernel.GetClass(classIndex)->properties.size(), 4u);
        }
        return happened;
    });
}

}  // namespace
