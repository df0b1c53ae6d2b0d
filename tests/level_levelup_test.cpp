// Level-up: the experience-change handler spends "PlayerExp" against the
// level table (M = 10; U(1..9) = 10, 20, 40, 60, 100, 200, 300, 400, 500).
// Every case runs twice: with a critical manager that delivers the handler's
// own writes at once (nested), and with one that does not; both must agree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Utility/TextConvert.h"
#include "tests/level_fixture.h"

namespace {

using leveltest::LevelWorld;
using refhost::Value;

// expUpgrade is the expected "PlayerUpgradeExp" and discountWrites the number of "set" events on
// "ExpDiscountValue".
struct LevelUpCase {
    const char* name;
    int32_t level;
    int32_t exp;
    int32_t discount;
    int32_t newExp;            // written by the host (reason 100) when grant is 0
    int32_t grant = 0;         // else AddExp(grant, reason 1)
    int32_t expLevel = 0;
    int32_t expExp = 0;
    int32_t expUpgrade = 0;
    int32_t expDiscount = 0;
    int discountWrites = 0;
    bool leveled = false;      // one "2001", one script run, one command 50
    std::vector<std::string> commands = {};
};

TEST(LevelUp, ExperienceBuysAsManyLevelsAsItReaches) {
    // Traced: level 5 with 350 pays U(5) = 100 and U(6) = 200, ending at level 7 with 50 left and
    // U(7) = 300 to go. The offset is written once for each level gained, so 80 + 30 = 110 buys
    // level 6, leaves 10, and writes the offset once, as 0. Level 8 with 2000 pays 400 and 500,
    // then stops at 10 with 1100 left. A grant of 35 at level 1 pays 10 and 20, leaving 5 at level
    // 3.
    const LevelUpCase cases[] = {
        {"several levels at once", 5, 0, 0, 350, 0, 7, 50, 300, 0, 2, true, {"50,5,7,350,100"}},
        {"no level: written back", 5, 0, 0, 99, 0, 5, 99, 100, 0, 0, false},
        {"exactly the cost buys the level", 5, 0, 0, 100, 0, 6, 0, 200, 0, 1, true,
         {"50,5,6,100,100"}},
        {"exactly the cost of two levels", 5, 0, 0, 300, 0, 7, 0, 300, 0, 2, true,
         {"50,5,7,300,100"}},
        {"negative offset never writes below 0", 5, 0, -30, 10, 0, 5, 0, 100, -30, 0, false},
        {"negative offset stays", 5, 0, -30, 120, 0, 5, 90, 100, -30, 0, false},
        {"positive offset counts once", 5, 0, 30, 60, 0, 5, 90, 100, 30, 0, false},
        {"positive offset with a level", 5, 0, 30, 80, 0, 6, 10, 200, 0, 1, true,
         {"50,5,6,80,100"}},
        {"a climb stops at the top", 8, 0, 0, 2000, 0, 10, 1100, 0, 0, 2, true,
         {"50,8,10,2000,100"}},
        {"level 0 never levels", 0, 0, 0, 1000, 0, 0, 1000, 0, 0, 0, false},
        {"grant carries its reason", 1, 0, 0, 0, 35, 3, 5, 40, 0, 2, true,
         {"175,1,35", "50,1,3,35,1"}},
        {"grant at the top is discarded", 10, 0, 0, 0, 100, 10, 0, 77, 0, 0, false, {"175,1,100"}},
        {"host raise at the top is discarded", 10, 20, 0, 50, 0, 10, 0, 77, 0, 0, false},
        {"offset sum spent before the write is held to 32 bits", 9, 0, 100, 2147483600, 0, 10,
         2147483200, 0, 0,
         1, true, {"50,9,10,2147483600,100"}},
        {"increase beyond 32 bits held at the top", 9, -100, 0, 2147483600, 0, 10, 2147483100, 0,
         0, 1, true, {"50,9,10,2147483647,100"}},
    };
    // Each case gets a fresh world, and delivery mode is set before Start.
    for (const bool nested : {true, false}) {
        for (const LevelUpCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (nested ? " (nested delivery)" : " (flat delivery)"));
            LevelWorld world;
            world.siblings().critical.SetDeliverNested(nested);
            world.Start();
            const ObjectId player = world.LoadedPlayer({{"Level", Value::Int(c.level)},
                                                        {"PlayerExp", Value::Int(c.exp)},
                                                        {"ExpDiscountValue", Value::Int(c.discount)}});
            // At the top, "PlayerUpgradeExp" is preset to 77 so the cases can see the handler
            // leave it alone.
            if (c.level >= 10) world.Set(player, "PlayerUpgradeExp", Value::Int(77));
            world.transcript().Clear();

            // A grant goes through AddExp with reason 1; otherwise the test writes "PlayerExp"
            // directly as the host.
            if (c.grant > 0)
                ASSERT_TRUE(world.api().AddExp(&world.kernel(), player, c.grant, 1));
            else
                world.Set(player, "PlayerExp", Value::Int(c.newExp));

            EXPECT_EQ(world.Int(player, "Level"), c.expLevel);
            EXPECT_EQ(world.Int(player, "PlayerExp"), c.expExp);
            EXPECT_EQ(world.Int(player, "PlayerUpgradeExp"), c.expUpgrade);
            EXPECT_EQ(world.Int(player, "ExpDiscountValue"), c.expDiscount);
            EXPECT_EQ(world.Writes("ExpDiscountValue"), c.discountWrites);
            EXPECT_EQ(world.Commands(), c.commands);
            // After the handler runs, the reason item is gone whether or not a level was gained.
            EXPECT_FALSE(world.kernel().FindData(player, "AddLevelReason"));
            const std::string levelText = std::to_string(c.expLevel);
            std::vector<std::string> levelUps;
            for (const auto& message : world.Messages())
                if (message.rfind("2001", 0) == 0) levelUps.push_back(message);
            std::vector<std::string> runs = world.ScriptRuns();
            if (c.leveled) {
                EXPECT_EQ(levelUps, std::vector<std::string>{"2001(1):" + levelText});
                // The script receives the player, the old level and the new level.
                EXPECT_EQ(runs, std::vector<std::string>{ObjectToString(player) + "," +
                                                         std::to_string(c.level) + "," + levelText});
                for (const auto& event : world.transcript().OfKind(refhost::EventKind::RunScript)) {
                    EXPECT_EQ(event.function, "on_levelup");
                    EXPECT_EQ(event.file, "Player\\Player.lua");
                }
            } else {
                EXPECT_TRUE(levelUps.empty());
                EXPECT_TRUE(runs.empty());
            }
        }
    }
}

// The fault a re-delivering critical manager exposes: the handler's own
// write of "PlayerExp" (90 = 60 + offset 30) comes back as a change of +30.
// Spent again, it would add the offset a second time (120: a level) and raise
// the player to level 6 from experience that was never granted.
TEST(LevelUp, NestedDeliveryOfTheHandlersOwnWriteIsNotSpentAgain) {
    LevelWorld world;
    world.Start();
    const ObjectId player = world.LoadedPlayer({{"Level", Value::Int(5)},
                                                {"ExpDiscountValue", Value::Int(30)}});
    const uint64_t before = world.siblings().critical.DeliveryCount();
    // 60 + offset 30 = 90 falls short of U(5) = 100, so the handler writes 90 back and keeps the
    // offset.
    ASSERT_TRUE(world.api().AddExp(&world.kernel(), player, 60, 2));
    // Growing by more than one delivery proves the handler's own write came back.
    EXPECT_GT(world.siblings().critical.DeliveryCount(), before + 1) << "the write came back";
    EXPECT_EQ(world.Int(player, "Level"), 5);
    EXPECT_EQ(world.Int(player, "PlayerExp"), 90);
    EXPECT_EQ(world.Int(player, "ExpDiscountValue"), 30);
    EXPECT_EQ(world.Commands(), std::vector<std::string>{"175,2,60"});
}

// Loading sets "PlayerUpgradeExp" to U(level) for levels 1..9 and to 0 otherwise (10 is the top);
// the 5000 experience is not spent, yet the experience is watched from then on.
TEST(LevelUp, OnLoadSetsTheUpgradeExperienceAndWatchesTheExperience) {
    const struct {
        int32_t level;
        int32_t upgrade;
    } cases[] = {{3, 40}, {1, 10}, {9, 500}, {10, 0}, {0, 0}, {-1, 0}, {11, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        LevelWorld world;
        world.Start();
        const ObjectId player =
            world.LoadedPlayer({{"Level", Value::Int(c.level)}, {"PlayerExp", Value::Int(5000)}});
        EXPECT_EQ(world.Int(player, "PlayerUpgradeExp"), c.upgrade);
        EXPECT_EQ(world.Int(player, "Level"), c.level) << "loading raises no level";
        EXPECT_EQ(world.Int(player, "PlayerExp"), 5000);
        EXPECT_NE(world.kernel().GetWatch(player, "PlayerExp"), 0u);
        EXPECT_EQ(world.api().GetLevel(&world.kernel(), player), c.level);
    }
}

// Levels outside 1..9 have no next entry, so they give 0.
TEST(LevelUp, UpgradeExperienceIsTheNextLevelsEntryWithinTheTable) {
    LevelWorld world;
    world.Start();
    const struct {
        int32_t level;
        uint32_t expected;
    } cases[] = {{-1, 0}, {0, 0}, {1, 10}, {5, 100}, {9, 500}, {10, 0}, {11, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(world.api().GetUpgradeExp(c.level), c.expected) << "level " << c.level;
    EXPECT_EQ(world.api().GetMaxLevel(), 10);
}

// A decrease, or a write of the value already there, only takes the reason
// away; nothing else changes (the offset would otherwise be spent).
TEST(LevelUp, ChangeBelowOneOnlyRemovesTheReason) {
    // 30 is a decrease and 80 rewrites the current value; neither is an increase of at least one.
    for (const int32_t written : {30, 80}) {
        SCOPED_TRACE(written);
        LevelWorld world;
        world.Start();
        const ObjectId player = world.LoadedPlayer({{"Level", Value::Int(5)},
                                                    {"PlayerExp", Value::Int(80)},
                                                    {"ExpDiscountValue", Value::Int(30)}});
        // A reason item left in place beforehand, so the test can see the handler remove it.
        world.kernel().AddData(player, "AddLevelReason", VTYPE_INT);
        world.kernel().SetDataInt(player, "AddLevelReason", 0);
        world.transcript().Clear();
        world.Set(player, "PlayerExp", Value::Int(written));
        EXPECT_FALSE(world.kernel().FindData(player, "AddLevelReason"));
        EXPECT_EQ(world.Int(player, "PlayerExp"), written);
        EXPECT_EQ(world.Int(player, "Level"), 5);
        // None of the three level properties is written.
        EXPECT_EQ(world.Writes("PlayerExp") + world.Writes("PlayerUpgradeExp") + world.Writes("Level"), 0);
    }
}

}  // namespace
