// Experience multipliers: anti-addiction cuts and their messages, the factor
// of each reason, the NPC multiplier's inputs, and the AFK farming script.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/level_fixture.h"
#include "tests/support/TempDir.h"

namespace {

using leveltest::LevelWorld;
using refhost::Value;

// The script name as the kernel knows it, with a backslash. The resource-directory test writes the
// file under a forward-slash path.
constexpr const char* kAfkScript = "FarmAFK\\FarmAFKC_CalcConsume.lua";

// Cases are built by position, so the initialisers follow this field order. Fields left out keep
// the defaults: no bonus, no world text, factor 1.
struct MulCase {
    const char* name;
    ExpReason reason;
    // Anti-addiction state in the unenthrall stub. In the cases, 3 gives factor 0 with message
    // "17018(2):", 2 gives 0.5 with "17016(1):", and 1 changes nothing.
    int state = 0;            // anti-addiction
    float playerNpc = 0.0f;   // player "AddExpMulNpc"
    float playerTask = 0.0f;  // player "AddExpMulTask"
    float playerActivity = 0.0f;
    float sceneNpc = 0.0f;    // scene "AddExpMulNpc"
    int canAddExp = 0;        // scene "CanAddExp"
    const char* world = "";   // "ExpMulNpc"
    // Factor that the multi-prize stub answers for prize kind 5001.
    float prize = 0.0f;       // prize kind 5001
    float expected = 1.0f;
    std::vector<std::string> messages = {};
};

// Worked cases: world text "0.5" gives 1 + 0.5 = 1.5, and a player bonus of 0.2 makes 1.7. A prize
// factor of 1 doubles that to 3.4. Scene 0.02 replaces the world value, giving 1.02, while scene
// 0.01 leaves 1.5. The text "  2.5e-1xyz" reads as 0.25, but "abc" and "inf" add nothing.
TEST(LevelMultiplier, EachReasonStateAndBonusGivesItsFactor) {
    const MulCase cases[] = {
        {"npc without bonuses", 0},
        {"npc world setting", 0, 0, 0, 0, 0, 0, 0, "0.5", 0, 1.5f},
        {"npc world and player bonus", 0, 0, 0.2f, 0, 0, 0, 0, "0.5", 0, 1.7f},
        {"npc prize factor doubles", 0, 0, 0.2f, 0, 0, 0, 0, "0.5", 1.0f, 3.4f},
        {"npc scene 0.01 counts as absent", 0, 0, 0, 0, 0, 0.01f, 0, "0.5", 0, 1.5f},
        {"npc scene 0.02 replaces the world", 0, 0, 0, 0, 0, 0.02f, 0, "0.5", 0, 1.02f},
        {"npc scene forbids experience", 0, 0, 0.2f, 0, 0, 0, 1, "0.5", 1.0f, 0.0f},
        {"npc world text with blanks and exponent", 0, 0, 0, 0, 0, 0, 0, "  2.5e-1xyz", 0, 1.25f},
        {"npc world text that is no number", 0, 0, 0, 0, 0, 0, 0, "abc", 0, 1.0f},
        {"npc world word inf is no number", 0, 0, 0, 0, 0, 0, 0, "inf", 0, 1.0f},
        {"npc no experience state", 0, 3, 0.2f, 0, 0, 0, 0, "0.5", 0, 0.0f, {"17018(2):"}},
        {"npc halved state", 0, 2, 0.2f, 0, 0, 0, 0, "0.5", 0, 0.5f, {"17016(1):"}},
        {"npc other state", 0, 1, 0, 0, 0, 0, 0, "0.5", 0, 1.5f},
        {"task ignores anti-addiction", 1, 3, 0, 0.25f, 0, 0, 0, "", 0, 1.25f},
        {"activity", 2, 0, 0, 0, 0.5f, 0, 0, "", 0, 1.5f},
        {"activity halved", 2, 2, 0, 0, 0.5f, 0, 0, "", 0, 0.5f, {"17016(1):"}},
        {"reason 9 ignores anti-addiction", 9, 3, 0.2f, 0, 0, 0, 0, "0.5", 0, 1.0f},
        {"reason 5 halved", 5, 2, 0, 0, 0, 0, 0, "", 0, 0.5f, {"17016(1):"}},
        {"reason 5 unrestricted", 5, 0, 0.2f, 0, 0, 0, 0, "0.5", 0, 1.0f},
        {"reason 7 no experience", 7, 3, 0, 0, 0, 0, 0, "", 0, 0.0f, {"17018(2):"}},
    };
    for (const MulCase& c : cases) {
        SCOPED_TRACE(c.name);
        LevelWorld world;
        world.Start();
        const ObjectId player = world.LoadedPlayer({{"AddExpMulNpc", Value::Float(c.playerNpc)},
                                                    {"AddExpMulTask", Value::Float(c.playerTask)},
                                                    {"AddExpMulActivity", Value::Float(c.playerActivity)}});
        world.Set(world.scene(), "AddExpMulNpc", Value::Float(c.sceneNpc));
        world.Set(world.scene(), "CanAddExp", Value::Int(c.canAddExp));
        // Sibling stubs are set per case, after the player is loaded and before the factor is
        // asked for.
        world.siblings().unenthrall.SetState(player, c.state);
        world.siblings().gameWorld.SetWorldConfig("ExpMulNpc", c.world);
        world.siblings().multiPrize.SetPrizeMul(5001, c.prize);

        EXPECT_FLOAT_EQ(world.api().GetExpMul(&world.kernel(), player, c.reason), c.expected);
        // Messages must match exactly, and each one must be addressed to this player.
        EXPECT_EQ(world.Messages(), c.messages);
        for (const auto& message : world.siblings().sysInfo.Messages())
            EXPECT_EQ(message.player, player);
    }
}

// A game world module that answers no text at all.
class SilentGameWorld final : public IGameWorldSystem {
public:
    // A null text must be read as 0, so the factor is 1 plus the player's 0.2, giving 1.2.
    const char* GetWorldConfig(IKernel*, const char*) override { return nullptr; }
};

TEST(LevelMultiplier, AMissingWorldSettingTextCountsAsZero) {
    LevelWorld world;
    SilentGameWorld silent;
    world.kernel().RegisterModule("GameWorldSystem", &silent);
    world.Start();
    const ObjectId player = world.LoadedPlayer({{"AddExpMulNpc", Value::Float(0.2f)}});
    EXPECT_FLOAT_EQ(world.api().GetExpMul(&world.kernel(), player, 0), 1.2f);
}

// A game world module whose one text is rewritten in place: the same
// pointer answers each time, with new content.
class RewrittenGameWorld final : public IGameWorldSystem {
public:
    // Always the same buffer, so any reading kept by pointer would miss the rewrite.
    const char* GetWorldConfig(IKernel*, const char*) override { return text; }
    char text[64] = "";
};

TEST(LevelMultiplier, AWorldSettingRewrittenInPlaceIsReadAfresh) {
    LevelWorld world;
    RewrittenGameWorld rewritten;
    world.kernel().RegisterModule("GameWorldSystem", &rewritten);
    world.Start();
    const ObjectId player = world.LoadedPlayer();
    const struct {
        const char* text;
        float expected;
    } cases[] = {
        {"0.5", 1.5f},
        {"0.7", 1.7f},
        {"0.7", 1.7f},
        {"0.25", 1.25f},
        {"0.250000000000000000000000000000001", 1.25f},  // longer than any remembered text
        {"0.2500000000000000000000000000000019", 1.25f},
        {"abc", 1.0f},
        {"", 1.0f},
        {"1e400", INFINITY},  // beyond a double: infinity, as a float conversion gives
        // Above FLT_MAX, below the midpoint to 2^128: FLT_MAX, as StringToFloat reads it.
        {"3.4028235e38", FLT_MAX},
        {"3.4028236e38", INFINITY},
        {"-0.5", 0.5f},
    };
    for (const auto& c : cases) {
        // Rewrites the buffer in place, cut to 63 characters plus the terminator.
        std::snprintf(rewritten.text, sizeof rewritten.text, "%s", c.text);
        const float factor = world.api().GetExpMul(&world.kernel(), player, 0);
        // "-0.5" shows that a negative setting lowers the factor: 1 - 0.5 = 0.5.
        EXPECT_FLOAT_EQ(factor, c.expected) << c.text;
        // FLOAT_EQ takes FLT_MAX and infinity for one apart, so they are told apart here.
        EXPECT_EQ(std::isinf(factor), std::isinf(c.expected)) << c.text;
    }
}

// One AFK farming case: the script text, the scene's CanAddExp, and the expected factor for reason
// 6.
struct AfkCase {
    const char* name;
    const char* script;  // null: no script file at all
    int canAddExp;
    float expected;
};

// The AFK factor with an NPC multiplier of 1.5 (world setting 0.5).
TEST(LevelMultiplier, AfkFarmingUsesTheScriptFactorTimesTheNpcMultiplier) {
    // A float answer of 2.0 times the NPC multiplier of 1.5 gives 3.0. An integer, a string, no
    // value or an error gives 0, while a missing function or a missing file gives 1.
    const AfkCase cases[] = {
        {"script answers a float", "function GetFarmAFKExpMul() return 2.0 end", 0, 3.0f},
        {"script answers an integer", "function GetFarmAFKExpMul() return 2 end", 0, 0.0f},
        {"script answers a string", "function GetFarmAFKExpMul() return '2.0' end", 0, 0.0f},
        {"script answers nothing", "function GetFarmAFKExpMul() end", 0, 0.0f},
        {"script raises an error", "function GetFarmAFKExpMul() error('broken') end", 0, 0.0f},
        {"script without the function", "function Other() return 2.0 end", 0, 1.0f},
        {"no script file", nullptr, 0, 1.0f},
        {"scene forbids experience", "function GetFarmAFKExpMul() return 2.0 end", 1, 0.0f},
    };
    for (const AfkCase& c : cases) {
        SCOPED_TRACE(c.name);
        LevelWorld world;
        world.Start();
        // With no text, no script is loaded under that name.
        if (c.script != nullptr) {
            ASSERT_TRUE(world.kernel().LoadScriptText(kAfkScript, c.script));
        }
        world.siblings().gameWorld.SetWorldConfig("ExpMulNpc", "0.5");
        world.Set(world.scene(), "CanAddExp", Value::Int(c.canAddExp));
        const ObjectId player = world.LoadedPlayer();
        EXPECT_FLOAT_EQ(world.api().GetExpMul(&world.kernel(), player, 6), c.expected);
        // Reason 6 raises no anti-addiction message in any of these cases.
        EXPECT_TRUE(world.Messages().empty());
    }
}

// The script is not loaded at start: FindScript is false until the first GetExpMul loads it from
// the resource path. The second call uses the loaded copy. With no world setting, the result
// equals the script's 1.5.
TEST(LevelMultiplier, AfkScriptIsLoadedFromTheResourceDirectoryOnFirstUse) {
    LevelWorld world;
    world.Start();
    testsupport::TempDir scripts;
    scripts.Write("FarmAFK/FarmAFKC_CalcConsume.lua", "function GetFarmAFKExpMul() return 1.5 end");
    world.kernel().SetResourcePath(scripts.Path());
    const ObjectId player = world.LoadedPlayer();
    EXPECT_FALSE(world.kernel().FindScript(kAfkScript));
    EXPECT_FLOAT_EQ(world.api().GetExpMul(&world.kernel(), player, 6), 1.5f);
    EXPECT_TRUE(world.kernel().FindScript(kAfkScript));
    EXPECT_FLOAT_EQ(world.api().GetExpMul(&world.kernel(), player, 6), 1.5f);
}

}  // namespace
