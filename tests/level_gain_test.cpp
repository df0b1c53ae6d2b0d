// Experience gain: AddExp's command, reason item, clamped raise and messages,
// and the guild area bonus it adds for experience from NPCs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "level/AreaBonus.h"
#include "tests/level_fixture.h"

namespace {

using leveltest::LevelWorld;
using refhost::EventKind;
using refhost::Value;

// The public space that holds "AreaPublicRec", read by the bonus and created by it when missing.
constexpr const char16_t* kAreaSpace = u"Pub_AreaSpace";

// Appends a row for `guild` to "AreaPublicRec" (declared on first use).
void AddArea(refhost::Kernel& kernel, const std::u16string& guild, int32_t rate) {
    // The guild name goes in the fourth column and the rate in the sixth; the other columns are
    // fixed values.
    kernel.AddPubRecord(kAreaSpace, "AreaPublicRec",
                        {VTYPE_INT, VTYPE_INT, VTYPE_INT, VTYPE_WIDESTR, VTYPE_INT, VTYPE_INT}, 64);
    // A negative row index would mean the row was not added, so the case stops here.
    ASSERT_GE(kernel.AddPubRecordRow(kAreaSpace, "AreaPublicRec",
                                     {Value::Int(1), Value::Int(0), Value::Int(0), Value::Wide(guild),
                                      Value::Int(0), Value::Int(rate)}),
              0);
}

struct AreaRow {
    std::u16string guild;
    int32_t rate;
};

struct AreaCase {
    const char* name;
    std::u16string playerGuild;
    std::vector<AreaRow> rows;
    int32_t amount;
    float mul;
    int32_t expected;
};

// The share is amount ÷ multiplier × rate ÷ 1000, truncated toward zero: 100 × 120 ÷ 1000 = 12;
// 300 ÷ 1.5 × 50 ÷ 1000 = 10; 100 × −15 ÷ 1000 = −1.5, which gives −1. A multiplier that is zero,
// negative, infinite or NaN gives 0. So does a share past 32 bits: 1000 ÷ 1e-30 is far beyond the
// limit, and 2147483647 ÷ 0.5 gives 4294967294. Only the first row for the player's guild counts,
// so the example with two Wolves rows gives 5, not 50.
TEST(LevelAreaBonus, RateOfTheFirstRowOfThePlayersGuildGivesAShareOfTheUnmultipliedAmount) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const AreaCase cases[] = {
        {"rate 120", u"Wolves", {{u"Wolves", 120}}, 100, 1.0f, 12},
        {"0.99 truncates", u"Wolves", {{u"Wolves", 10}}, 99, 1.0f, 0},
        {"multiplier taken back out", u"Wolves", {{u"Wolves", 50}}, 300, 1.5f, 10},
        {"another guild's row", u"Wolves", {{u"Bears", 500}}, 100, 1.0f, 0},
        {"first of two rows", u"Wolves", {{u"Bears", 900}, {u"Wolves", 50}, {u"Wolves", 500}}, 100,
         1.0f, 5},
        {"negative rate", u"Wolves", {{u"Wolves", -500}}, 100, 1.0f, -50},
        {"negative share truncates towards zero", u"Wolves", {{u"Wolves", -15}}, 100, 1.0f, -1},
        {"name the kernel refuses", u"", {{u"", 500}}, 100, 1.0f, 0},
        {"multiplier 0", u"Wolves", {{u"Wolves", 500}}, 100, 0.0f, 0},
        {"multiplier infinite", u"Wolves", {{u"Wolves", 500}}, 100, inf, 0},
        {"multiplier not a number", u"Wolves", {{u"Wolves", 500}}, 100, nan, 0},
        {"negative multiplier", u"Wolves", {{u"Wolves", 500}}, 100, -0.01f, 0},
        {"multiplier minus infinity", u"Wolves", {{u"Wolves", 500}}, 100, -inf, 0},
        {"tiny multiplier overflows", u"Wolves", {{u"Wolves", 1000}}, 1000, 1e-30f, 0},
        {"share beyond 32 bits", u"Wolves", {{u"Wolves", 1000}}, 2147483647, 0.5f, 0},
        {"largest share that fits", u"Wolves", {{u"Wolves", 1000}}, 2000000000, 1.0f, 2000000000},
    };
    // Each case gets its own world, because the rows added to the public space would otherwise
    // pile up.
    for (const AreaCase& c : cases) {
        SCOPED_TRACE(c.name);
        LevelWorld world;
        world.Start();
        for (const AreaRow& row : c.rows) AddArea(world.kernel(), row.guild, row.rate);
        const ObjectId player = world.UnloadedPlayer({{"GuildName", Value::Wide(c.playerGuild)}});
        EXPECT_EQ(level::ComputeAreaBonus(&world.kernel(), player, c.amount, c.mul), c.expected);
    }
}

// With no area space the bonus is 0, and the call leaves the space created.
TEST(LevelAreaBonus, AMissingAreaSpaceIsCreatedEmpty) {
    LevelWorld world;
    world.Start();
    const ObjectId player = world.UnloadedPlayer({{"GuildName", Value::Wide(u"Wolves")}});
    ASSERT_FALSE(world.kernel().FindPubSpace(kAreaSpace));
    EXPECT_EQ(level::ComputeAreaBonus(&world.kernel(), player, 100, 1.0f), 0);
    EXPECT_TRUE(world.kernel().FindPubSpace(kAreaSpace));
}

// The defaults let a refused grant list only its first eight fields.
struct GainCase {
    const char* name;
    int32_t amount;
    ExpReason reason;
    int32_t startExp = 0;
    int32_t areaRate = 0;      // 0: the guild holds no area
    const char* world = "";    // "ExpMulNpc"
    int state = 0;             // anti-addiction
    bool granted = true;
    std::vector<std::string> commands = {};
    const char* writeOp = "";  // how "PlayerExp" was written: "IncInt", "SetInt", "" (not)
    int32_t exp = 0;
    std::vector<std::string> messages = {};
};

// Every SetInt or IncInt on "PlayerExp" is concatenated, so two writes read "IncIntIncInt" and no
// write reads "".
std::string PlayerExpWrite(refhost::Kernel& kernel) {
    std::string op;
    for (const auto& call : kernel.CallLog()) {
        if ((call.op == "SetInt" || call.op == "IncInt") && call.args.size() > 1 &&
            call.args[1] == "PlayerExp")
            op += call.op;
    }
    return op;
}

TEST(LevelGain, AddExpSendsTheCommandRaisesTheExperienceAndAnnouncesIt) {
    // Traced: 100 at rate 120 gives a bonus of 12 and a grant of 112. World "0.5" appears as
    // multiplier 1.5, so 300 gives 10 and 40 + 310 = 350; "-1.01" would give −0.01, which gets no
    // bonus. A task grant (reason 1) or state 3 drops the bonus. A sum past 2147483647 is held
    // there by SetInt, and −500 + 100 is stored as 0 by SetInt. A grant and bonus of 2000000000
    // each cap the command at 2147483647, while the bonus message keeps the full 2000000000.
    const GainCase cases[] = {
        {"amount 0 grants nothing", 0, 0, 0, 120, "", 0, false},
        {"negative amount grants nothing", -5, 0, 0, 120, "", 0, false},
        {"npc with area bonus", 100, 0, 0, 120, "", 0, true, {"175,0,112"}, "IncInt", 112,
         {"2003(1):112", "2005(1):12"}},
        {"npc with multiplier and bonus", 300, 0, 40, 50, "0.5", 0, true, {"175,0,310"}, "IncInt",
         350, {"2004(1):310,1.5", "2005(1):10"}},
        {"npc bonus below one point", 99, 0, 0, 10, "", 0, true, {"175,0,99"}, "IncInt", 99,
         {"2003(1):99"}},
        {"task drops the bonus", 100, 1, 0, 120, "", 0, true, {"175,1,100"}, "IncInt", 100,
         {"2003(1):100"}},
        {"reason 7", 100, 7, 0, 0, "", 0, true, {"175,7,100"}, "IncInt", 100, {"2007(1):100"}},
        {"negative rate reduces the grant", 100, 0, 0, -500, "", 0, true, {"175,0,50"}, "IncInt",
         50, {"2003(1):50", "2005(1):-50"}},
        // A grant never takes experience away: the amount is held at 0 and
        // "2005" carries the part of the bonus that was applied.
        {"negative bonus beyond the amount grants 0", 40, 0, 50, -5000, "", 0, true, {"175,0,0"},
         "IncInt", 50, {"2003(1):0", "2005(1):-40"}},
        {"negative world multiplier gives no bonus", 400, 0, 0, 120, "-1.01", 0, true,
         {"175,0,400"}, "IncInt", 400, {"2003(1):400"}},
        {"sum beyond 32 bits is held at the top", 1000, 1, 2147483000, 0, "", 0, true,
         {"175,1,1000"}, "SetInt", 2147483647, {"2003(1):1000"}},
        {"negative stored experience becomes 0", 100, 1, -500, 0, "", 0, true, {"175,1,100"},
         "SetInt", 0, {"2003(1):100"}},
        {"no experience state still grants, without bonus", 100, 0, 0, 120, "", 3, true,
         {"175,0,100"}, "IncInt", 100, {"17018(2):", "2003(1):100"}},
        {"grant and bonus beyond 32 bits", 2000000000, 0, 0, 1000, "", 0, true,
         {"175,0,2147483647"}, "IncInt", 2147483647, {"2003(1):2147483647", "2005(1):2000000000"}},
    };
    for (const GainCase& c : cases) {
        SCOPED_TRACE(c.name);
        LevelWorld world;
        world.Start();
        // A rate of 0 means no row is added, so the guild holds no area.
        if (c.areaRate != 0) AddArea(world.kernel(), u"Wolves", c.areaRate);
        world.siblings().gameWorld.SetWorldConfig("ExpMulNpc", c.world);
        const ObjectId player = world.UnloadedPlayer(
            {{"GuildName", Value::Wide(u"Wolves")}, {"PlayerExp", Value::Int(c.startExp)}});
        world.siblings().unenthrall.SetState(player, c.state);
        // The call log is enabled only after setup, so PlayerExpWrite sees only AddExp's writes.
        world.kernel().EnableCallLog(true);

        EXPECT_EQ(world.api().AddExp(&world.kernel(), player, c.amount, c.reason), c.granted);

        EXPECT_EQ(world.Commands(), c.commands);
        EXPECT_EQ(PlayerExpWrite(world.kernel()), c.writeOp);
        // A refused grant leaves the starting experience in place.
        EXPECT_EQ(world.Int(player, "PlayerExp"), c.granted ? c.exp : c.startExp);
        EXPECT_EQ(world.Messages(), c.messages);
        // The player was never loaded, so no handler removes the reason item; it stays exactly
        // when the grant went through.
        EXPECT_EQ(world.kernel().FindData(player, "AddLevelReason"), c.granted);
        if (!c.granted) {
            // A refused grant records no event and never asks the anti-addiction state.
            EXPECT_EQ(world.transcript().Size(), 0u);
            EXPECT_EQ(world.siblings().unenthrall.QueryCount(), 0) << "no multiplier asked";
            continue;
        }
        EXPECT_EQ(world.kernel().QueryDataInt(player, "AddLevelReason"),
                  static_cast<int32_t>(c.reason));
    }
}

// The reason item is created when missing and overwritten when left over,
// and it is written before "PlayerExp" changes.
TEST(LevelGain, ReasonItemIsWrittenBeforeTheExperience) {
    LevelWorld world;
    world.Start();
    const ObjectId player = world.UnloadedPlayer();
    // The first grant must add the item before setting it. The second finds the item left over
    // from the first, because the player is unloaded and no handler removes it, so it only sets
    // it.
    std::vector<std::string> expected[] = {{"data add", "data set", "set PlayerExp"},
                                           {"data set", "set PlayerExp"}};
    const ExpReason reasons[] = {2, 9};
    for (int grant = 0; grant < 2; ++grant) {
        SCOPED_TRACE(grant);
        world.transcript().Clear();
        ASSERT_TRUE(world.api().AddExp(&world.kernel(), player, 10, reasons[grant]));
        std::vector<std::string> writes;
        for (const auto& event : world.transcript().Events()) {
            if (event.kind == EventKind::Data) writes.push_back("data " + event.op);
            if (event.kind == EventKind::Set) writes.push_back("set " + event.name);
        }
        EXPECT_EQ(writes, expected[grant]);
        EXPECT_EQ(world.kernel().QueryDataInt(player, "AddLevelReason"),
                  static_cast<int32_t>(reasons[grant]));
    }
}

}  // namespace
