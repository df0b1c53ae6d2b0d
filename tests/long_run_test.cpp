// Long run: random experience for random reasons, granted to 10,000
// players over a random level table through the reference host, with the
// level invariants and the conservation of experience checked after every
// grant and the heap watched for growth. It runs with three level-up scripts: one that does nothing, one
// that grants more experience and one that takes experience away. Every
// 5,000 grants the level file is rewritten and reloaded, as a game master
// would on a live game (one time in four with a MaxLevel that is refused).
//
// The test command runs a modest number of grants. Scale it with the
// environment (docs/fuzzing.md, "Long run"):
//   LEVELMODULE_LONG_RUN_GRANTS   grants in all (default 40000)
//   LEVELMODULE_LONG_RUN_PLAYERS  players (default 10000)
//   LEVELMODULE_LONG_RUN_SEED     random seed (default 20121212)
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "Utility/TextConvert.h"
#include "Utility/VarList.h"
#include "tests/level_fixture.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ExpConservation.h"
#include "tests/support/ResourcesWith.h"
#include "tests/support/TempDir.h"

namespace {

using leveltest::LevelWorld;
using refhost::Value;

uint64_t EnvNumber(const char* name, uint64_t fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : fallback;
}

// A level table of random length and steps, with the files the level system
// reads beside it.
struct RandomResources {
    testsupport::TempDir dir;
    int32_t maxLevel = 0;

    RandomResources(std::mt19937& random, const char* levelUpScript) {
        testsupport::ResourcesWith(dir, leveltest::LevelData(),
                                   {{"Player/Player.lua", levelUpScript},
                                    {"FarmAFK/FarmAFKC_CalcConsume.lua",
                                     "function GetFarmAFKExpMul() return 1.5 end\n"}});
        maxLevel = WriteLevelFile(random);
    }

    // A new random level file; its MaxLevel.
    int32_t WriteLevelFile(std::mt19937& random, bool refusedMaxLevel = false) {
        const int32_t top = std::uniform_int_distribution<int32_t>(20, 200)(random);
        // Costs of the order of the usual grant, so levels rise often.
        std::uniform_int_distribution<int32_t> step(1, 5000);
        std::string ini = "[PlayerLevelDefine]\nMaxLevel=" +
                          std::to_string(refusedMaxLevel ? -top : top) + "\n[PlayerLevelUpgradeExp]\n";
        for (int32_t level = 2; level <= top; ++level)
            ini += std::to_string(level) + "=" + std::to_string(step(random)) + "\n";
        dir.Write("Rule/LevelDefine.ini", ini);
        return top;
    }
};

struct Player {
    ObjectId id;
    // A change of the player handled since the last reload: only then do its
    // "PlayerUpgradeExp" and experience answer to the table in force.
    bool settled = true;
};

class LongRun {
public:
    static constexpr uint64_t kReloadEvery = 5000;

    LongRun(LevelWorld& world, std::mt19937& random, RandomResources& resources)
        : world_(world), random_(random), resources_(resources), maxLevel_(resources.maxLevel) {
        world_.module.SetExpLedger(&books_);
    }
    ~LongRun() { world_.module.SetExpLedger(nullptr); }

    void MakePlayers(size_t count) {
        std::uniform_int_distribution<int> percent(0, 99);
        std::uniform_int_distribution<int32_t> inTable(1, maxLevel_);
        for (size_t i = 0; i < count; ++i) {
            const int roll = percent(random_);
            // Most start inside the table; a few at 0 or above the top.
            const int32_t level = roll < 95 ? inTable(random_) : roll < 97 ? 0 : maxLevel_ + roll;
            const char16_t* guild = roll % 3 == 0 ? u"Wolves" : roll % 3 == 1 ? u"Ravens" : u"";
            Player player;
            player.id = world_.host.CreatePlayer({{"Level", Value::Int(level)},
                                                  {"GuildName", Value::Wide(guild)}});
            ASSERT_FALSE(player.id.IsNull()) << world_.host.Error();
            if (roll == 50) world_.siblings().unenthrall.SetState(player.id, 2);
            if (roll == 51) world_.siblings().unenthrall.SetState(player.id, 3);
            players_.push_back(player);
        }
    }

    // One grant to every player, so each has made its first-use allocations
    // (its temporary data slot, for one) before the heap is watched.
    bool GrantToEach() {
        for (Player& player : players_)
            if (!GrantTo(player)) return false;
        return true;
    }

    // Grants `count` times to random players, reloading the level table
    // every kReloadEvery grants; false at the first broken invariant.
    bool Grant(uint64_t count) {
        std::uniform_int_distribution<size_t> who(0, players_.size() - 1);
        for (uint64_t n = 0; n < count; ++n) {
            if (++grants_ % kReloadEvery == 0 && !Reload()) return false;
            if (!GrantTo(players_[who(random_)])) return false;
        }
        return true;
    }

private:
    // Mostly modest amounts; one grant in ten anything from a refused
    // negative to the top of the 32-bit range.
    bool GrantTo(Player& player) {
        std::uniform_int_distribution<int> kind(0, 99);
        std::uniform_int_distribution<ExpReason> reason(0, 10);
        std::uniform_int_distribution<int32_t> small(1, 2000);
        std::uniform_int_distribution<int32_t> any(-1000, 2147483647);
        const int32_t amount = kind(random_) < 90 ? small(random_) : any(random_);
        const int32_t levelBefore = Int(player.id, "Level");
        const int32_t expBefore = Int(player.id, "PlayerExp");
        const int64_t totalBefore = Total(player);
        books_.Clear();
        world_.api().AddExp(&world_.kernel(), player.id, amount, reason(random_));
        return Holds(player, levelBefore, expBefore, amount) && Conserved(player, totalBefore);
    }

    // Experience is conserved: the player's total (the costs of the levels
    // below "Level" plus "PlayerExp") moved by exactly what the module
    // reported entering and leaving it (the grant and the level-up script's,
    // offsets, top discards, clamp cuts), and nobody else's moved.
    bool Conserved(const Player& player, int64_t totalBefore) {
        EXPECT_EQ(Total(player), totalBefore + books_.Net(player.id))
            << "player " << ObjectToString(player.id) << " at level " << Int(player.id, "Level");
        EXPECT_TRUE(books_.OnlyFor(player.id));
        return !::testing::Test::HasFailure();
    }

    int64_t Total(const Player& player) {
        return testsupport::ExpConservation::Total(world_.api(), Int(player.id, "Level"),
                                                   Int(player.id, "PlayerExp"));
    }

    // A new level file through "zo_reload_level_table": the answer and the
    // table in force follow whether its MaxLevel was accepted.
    bool Reload() {
        std::uniform_int_distribution<int> percent(0, 99);
        const bool refused = percent(random_) < 25;
        const int32_t top = resources_.WriteLevelFile(random_, refused);
        CVarList args;
        CVarList results;
        EXPECT_TRUE(world_.kernel().CallFunction("zo_reload_level_table", args, &results));
        EXPECT_EQ(results.IntVal(0), refused ? 0 : 1) << "reload " << grants_ / kReloadEvery;
        if (!refused) maxLevel_ = top;
        EXPECT_EQ(world_.api().GetMaxLevel(), maxLevel_);
        if (!refused)
            for (Player& player : players_) player.settled = false;
        return !::testing::Test::HasFailure();
    }

    // After every grant: 0 <= "PlayerExp"; "Level" never falls and changes
    // only to a level within 1..M; a grant that changes no level below the
    // top never lowers "PlayerExp"; and, once a change of the player has been
    // handled since the last reload, "PlayerUpgradeExp" = U("Level") and no
    // rise is left pending: below the top "PlayerExp" < U("Level") unless
    // U("Level") <= 0.
    bool Holds(Player& player, int32_t levelBefore, int32_t expBefore, int32_t amount) {
        const int32_t exp = Int(player.id, "PlayerExp");
        const int32_t level = Int(player.id, "Level");
        const int32_t need = static_cast<int32_t>(world_.api().GetUpgradeExp(level));
        const std::string where = "player " + ObjectToString(player.id) + " from level " +
                                  std::to_string(levelBefore) + " and experience " +
                                  std::to_string(expBefore) + " granted " + std::to_string(amount);
        EXPECT_GE(exp, 0) << where;
        EXPECT_GE(level, levelBefore) << where;
        if (level != levelBefore) {
            EXPECT_GE(level, 1) << where;
            EXPECT_LE(level, maxLevel_) << where;
        }
        if (level == levelBefore && level < maxLevel_) {
            EXPECT_GE(exp, expBefore) << where;
        }
        // The player's values change only through the module's change handler.
        if (exp != expBefore || level != levelBefore) player.settled = true;
        if (!player.settled) return !::testing::Test::HasFailure();
        EXPECT_EQ(Int(player.id, "PlayerUpgradeExp"), need) << where;
        if (level < maxLevel_ && need > 0) {
            EXPECT_LT(exp, need) << where;
        }
        return !::testing::Test::HasFailure();
    }

    int32_t Int(const ObjectId& obj, const char* name) { return world_.kernel().HostGet(obj, name).AsInt(); }

    LevelWorld& world_;
    std::mt19937& random_;
    RandomResources& resources_;
    int32_t maxLevel_;
    uint64_t grants_ = 0;
    std::vector<Player> players_;
    testsupport::ExpConservation books_;
};

struct LevelUpScript {
    const char* name;
    const char* code;
};

const LevelUpScript kLevelUpScripts[] = {
    {"no level-up script effect", "function on_levelup(player, old, new) end\n"},
    {"level-up script grants",
     "function on_levelup(player, old, new)\n"
     "  if new % 2 == 0 then zo_addexp(player, new * 500, 5) end\n"
     "end\n"},
    {"level-up script takes experience",
     "function on_levelup(player, old, new)\n"
     "  local exp = host.get(player, 'PlayerExp')\n"
     "  host.set(player, 'PlayerExp', new % 2 == 0 and 0 or exp // 2)\n"
     "end\n"},
};

void PrintTo(const LevelUpScript& script, std::ostream* out) { *out << script.name; }

class LongRunWith : public ::testing::TestWithParam<LevelUpScript> {};

TEST_P(LongRunWith, RandomGrantsKeepLevelsConsistentAndTheHeapFlat) {
    const uint64_t seed = EnvNumber("LEVELMODULE_LONG_RUN_SEED", 20121212);
    const uint64_t grants = EnvNumber("LEVELMODULE_LONG_RUN_GRANTS", 40000);
    const uint64_t playerCount = EnvNumber("LEVELMODULE_LONG_RUN_PLAYERS", 10000);
    std::mt19937 random(static_cast<uint32_t>(seed));
    RandomResources resources(random, GetParam().code);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", MaxLevel " + std::to_string(resources.maxLevel));

    LevelWorld world(resources.dir.Path());
    world.Start();
    ASSERT_EQ(world.api().GetMaxLevel(), resources.maxLevel);
    // A server keeps no record of its effects; neither does this run.
    world.transcript().SetKeepEvents(false);
    world.siblings().sysInfo.SetRecording(false);
    world.kernel().AddPubRecord(u"Pub_AreaSpace", "AreaPublicRec",
                                {VTYPE_INT, VTYPE_INT, VTYPE_INT, VTYPE_WIDESTR, VTYPE_INT, VTYPE_INT}, 8);
    world.kernel().AddPubRecordRow(u"Pub_AreaSpace", "AreaPublicRec",
                                   {Value::Int(1), Value::Int(0), Value::Int(0), Value::Wide(u"Wolves"),
                                    Value::Int(0), Value::Int(50)});

    LongRun run(world, random, resources);
    run.MakePlayers(playerCount);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    // A grant to each player and the first half warm every container up;
    // during the second half the heap must not hold one block more at the
    // end than at the start.
    ASSERT_TRUE(run.GrantToEach());
    ASSERT_TRUE(run.Grant(grants / 2));
    long live = 0;
    {
        testsupport::AllocationScope scope;
        ASSERT_TRUE(run.Grant(grants - grants / 2));
        live = scope.Allocations() - scope.Deallocations();
    }
    EXPECT_LE(live, 0) << "blocks still held after " << grants - grants / 2 << " grants";
}

INSTANTIATE_TEST_SUITE_P(LongRun, LongRunWith, ::testing::ValuesIn(kLevelUpScripts),
                         [](const ::testing::TestParamInfo<LevelUpScript>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

}  // namespace
