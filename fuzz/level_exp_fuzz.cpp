// Fuzz target: experience grants and level-ups through the reference host,
// against a level table decoded from the input.
//
// Input: the MaxLevel selector and the table's values, the players' starting
// levels and experience, then a sequence of operations (grants with any
// amount and reason, direct writes of "PlayerExp" and "ExpDiscountValue",
// script calls with any arguments, anti-addiction states, multipliers, area
// rows, reloads of the level table from a new random file). The level-up script grants more experience on some levels, so the
// handler is entered again from inside itself.
// Checked after every operation, for players whose values came only from
// grants and level-ups: 0 <= "PlayerExp"; "Level" never falls and changes
// only to a level within 1..M; an operation that changes no level below
// the top never lowers "PlayerExp"; and once a change of the player has
// been handled (since the player was made or the table last reloaded),
// "PlayerUpgradeExp" is U("Level") and no rise is pending:
// below the top "PlayerExp" < U("Level") unless U("Level") <= 0.
// Checked after every operation that reloads no table, for every player:
// experience is conserved. The player's total (the costs of the levels
// below "Level" plus "PlayerExp") is the total before, plus what the host
// wrote into "PlayerExp", plus what the module reports entering and leaving
// it (grants, offsets, top discards, clamp cuts).
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Utility/IVarList.h"
#include "Utility/VarList.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzInput.h"
#include "level/LevelSystem.h"
#include "refhost/lib/Host.h"
#include "tests/support/ExpConservation.h"
#include "tests/support/LevelGlobalsReset.h"

namespace {

constexpr int kMaxPlayers = 4;
constexpr size_t kMaxOperations = 200;

const char* const kLevelUpScript = R"(
function on_levelup(player, old_level, new_level)
  if new_level % 3 == 0 then zo_addexp(player, new_level * 7, 5) end
end
)";
const char* const kAfkScript = "function GetFarmAFKExpMul() return 1.5 end\n";

void PrepareResources() {
    static const bool done = [] {
        fuzz::Scratch().Write("Struct/LevelSystem.xml",
                              testsupport::SourceFile("resources/Struct/LevelSystem.xml"));
        fuzz::Scratch().Write("Player/Player.lua", kLevelUpScript);
        fuzz::Scratch().Write("FarmAFK/FarmAFKC_CalcConsume.lua", kAfkScript);
        return true;
    }();
    (void)done;
}

int32_t DecodeMaxLevel(uint8_t selector) {
    switch (selector % 16) {
    case 0: return -2;
    case 1: return -1;
    case 2: return 0;
    case 3: return 1;
    case 4: return 2147483647;
    case 5: return 10000001;  // just past the largest table the loader accepts
    default: return 2 + selector / 16 * 4 + selector % 4;  // 2..63
    }
}

// MaxLevel as a designer might write it: as digits (with a sign or a blank
// in front), or mistyped so that only start-up would read it (as 0 or as its
// leading digits) and a reload refuses it.
struct MaxLevelText {
    std::string text;
    bool plain;
};

MaxLevelText SpellMaxLevel(int32_t maxLevel, uint8_t spelling) {
    const std::string digits = std::to_string(maxLevel);
    switch (spelling % 6) {
    case 0: return {"O" + digits, false};
    case 1: return {digits + "x", false};
    case 2: return {maxLevel < 0 ? digits : "+" + digits, true};
    case 3: return {"\v" + digits, true};
    default: return {digits, true};
    }
}

// A level file, and its first stop (a level 2..maxLevel costing 0 or less,
// or without an entry past the 64th), 0 when none.
struct LevelText {
    std::string text;
    int32_t firstStop = 0;
};

LevelText LevelFile(fuzz::FuzzInput& in, int32_t maxLevel, const std::string& maxLevelText) {
    LevelText file;
    file.text = "[PlayerLevelDefine]\nMaxLevel=" + maxLevelText + "\n[PlayerLevelUpgradeExp]\n";
    const int32_t listed = maxLevel < 64 ? maxLevel : 64;
    for (int32_t level = 2; level <= listed; ++level) {
        const uint8_t kind = in.Byte();
        int64_t value = 1 + kind % 8 * (1 + in.Byte());  // mostly small steps
        if (kind == 0xFF) value = -static_cast<int64_t>(in.Byte());
        if (kind == 0xFE) value = 2147483647;
        if (kind == 0xFD) value = 900000000 + value * 100000;  // near 10^9
        if (value <= 0 && file.firstStop == 0) file.firstStop = level;
        file.text += std::to_string(level) + "=" + std::to_string(value) + "\n";
    }
    if (file.firstStop == 0 && maxLevel > listed) file.firstStop = listed + 1;
    return file;
}

// The highest level a player of level 1 reaches on the table E[0..maxLevel].
int32_t HighestReachable(const std::vector<uint32_t>& table, int32_t maxLevel) {
    for (int32_t level = 2; level <= maxLevel; ++level)
        if (static_cast<int32_t>(table[static_cast<size_t>(level)]) <= 0) return level - 1;
    return maxLevel > 1 ? maxLevel : 1;
}

struct Tracked {
    ObjectId id;
    bool pristine = true;  // values only from grants and level-ups
    bool settled = false;  // a change handled since the player was made or the table reloaded
};

class Run {
public:
    Run(refhost::Host& host, LevelSystem& module) : host_(host), module_(module) {
        module_.SetExpLedger(&books_);
    }
    ~Run() { module_.SetExpLedger(nullptr); }

    void AddPlayers(fuzz::FuzzInput& in) {
        const int count = 1 + in.Pick(kMaxPlayers);
        for (int i = 0; i < count; ++i) {
            const int32_t level = static_cast<int8_t>(in.Byte()) % 70;
            const int32_t exp = in.Bool() ? in.I32() & 0x7FFFFFFF : in.Byte();
            Tracked player;
            player.id = host_.CreatePlayer({{"Level", refhost::Value::Int(level)},
                                            {"PlayerExp", refhost::Value::Int(exp)},
                                            {"GuildName", refhost::Value::Wide(i % 2 ? u"Wolves" : u"")}});
            if (player.id.IsNull()) std::abort();
            players_.push_back(player);
        }
    }

    void Operate(fuzz::FuzzInput& in) {
        for (size_t n = 0; n < kMaxOperations && !in.Empty(); ++n) {
            Tracked& player = players_[in.Pick(players_.size())];
            const int32_t levelBefore = Int(player.id, "Level");
            const int32_t expBefore = Int(player.id, "PlayerExp");
            const std::vector<int64_t> totals = Totals();
            books_.Clear();
            tableLoaded_ = false;
            hostWritten_ = 0;
            Apply(in, player);
            Check(player, levelBefore, expBefore);
            if (!tableLoaded_) CheckConserved(totals, player.id);
            host_.kernel().GetTranscript().Clear();
            host_.siblings().sysInfo.Clear();
        }
    }

private:
    void Apply(fuzz::FuzzInput& in, Tracked& player) {
        refhost::Kernel& kernel = host_.kernel();
        ILevelSystem& api = module_;
        switch (in.Byte() % 11) {
        // Read into locals: the order of a call's arguments is the compiler's.
        case 0: {
            const int32_t amount = in.Byte() * (1 + in.Byte());
            api.AddExp(&kernel, player.id, amount, in.Byte() % 11);
            break;
        }
        case 1: {
            const int32_t amount = in.I32();
            api.AddExp(&kernel, player.id, amount, in.U32());
            break;
        }
        case 2: {
            const int32_t written = in.I32();
            hostWritten_ = static_cast<int64_t>(written) - Int(player.id, "PlayerExp");
            kernel.HostSet(player.id, "PlayerExp", refhost::Value::Int(written));
            player.pristine = false;
            break;
        }
        case 3:
            kernel.HostSet(player.id, "ExpDiscountValue", refhost::Value::Int(static_cast<int8_t>(in.Byte())));
            player.pristine = false;
            break;
        case 4: CallScript(in, player); break;
        case 5: host_.siblings().unenthrall.SetState(player.id, in.Byte() % 5); break;
        case 6:
            host_.siblings().multiPrize.SetPrizeMul(5001, static_cast<int8_t>(in.Byte()) / 8.0f);
            host_.siblings().gameWorld.SetWorldConfig("ExpMulNpc", in.Text());
            break;
        case 7:
            kernel.AddPubRecordRow(u"Pub_AreaSpace", "AreaPublicRec",
                                   {refhost::Value::Int(0), refhost::Value::Int(0), refhost::Value::Int(0),
                                    refhost::Value::Wide(u"Wolves"), refhost::Value::Int(0),
                                    refhost::Value::Int(in.I32() % 5000)});
            break;
        case 8: kernel.HostSet(player.id, "AddExpMulNpc", refhost::Value::Float(in.Float())); break;
        case 9: ReloadTable(in); break;
        default:
            api.GetExpMul(&kernel, player.id, in.Byte() % 11);
            api.GetUpgradeExp(in.I32());
            api.GetLevel(&kernel, player.id);
        }
    }

    // A new level file of any shape, then "zo_reload_level_table", forced or
    // not: true and the new table exactly when MaxLevel is a table size and,
    // unless forced, an integer as written with no stop at or below the
    // highest level the old table lets players reach; else the old one.
    void ReloadTable(fuzz::FuzzInput& in) {
        const int32_t maxLevel = DecodeMaxLevel(in.Byte());
        const MaxLevelText spelled = SpellMaxLevel(maxLevel, in.Byte());
        // Forced only as written: a misspelled MaxLevel would then read as
        // another number than the one drawn.
        const bool force = in.Byte() % 4 == 0 && spelled.plain;
        const LevelText file = LevelFile(in, maxLevel, spelled.text);
        fuzz::Scratch().Write("Rule/LevelDefine.ini", file.text);
        const int32_t oldMaxLevel = module_.GetMaxLevel();
        tableLoaded_ = true;
        const int32_t reached = HighestReachable(module_.LevelTable(), oldMaxLevel);
        CVarList args;
        if (force) args.AddInt(1);
        CVarList results;
        if (!host_.kernel().CallFunction("zo_reload_level_table", args, &results)) std::abort();
        const bool freezes = file.firstStop != 0 && file.firstStop <= reached;
        const bool usable =
            maxLevel >= -1 && maxLevel <= 10000000 && (force || (spelled.plain && !freezes));
        if (results.GetCount() != 1 || results.IntVal(0) != (usable ? 1 : 0)) std::abort();
        if (module_.GetMaxLevel() != (usable ? maxLevel : oldMaxLevel)) std::abort();
        Unsettle();
    }

    void Unsettle() {
        for (Tracked& player : players_) player.settled = false;
    }

    // One of the script functions with arguments of any type.
    void CallScript(fuzz::FuzzInput& in, const Tracked& player) {
        static const char* const kFunctions[] = {"zo_addexp", "zo_role_max_level", "zo_role_upgrade_exp",
                                                 "zo_reload_level_table"};
        const size_t pick = in.Pick(4);
        const char* function = kFunctions[pick];
        if (pick == 3) {
            Unsettle();
            tableLoaded_ = true;
        }
        CVarList args;
        for (size_t count = in.Pick(5); count > 0; --count) {
            switch (in.Byte() % 5) {
            case 0: args.AddObject(player.id); break;
            case 1: args.AddInt(static_cast<int16_t>(in.U16())); break;
            case 2: args.AddFloat(in.Float()); break;
            case 3: args.AddString(in.Text().c_str()); break;
            default: args.AddObject(ObjectId{in.Byte(), in.Byte()});
            }
        }
        CVarList results;
        if (!host_.kernel().CallFunction(function, args, &results)) std::abort();
    }

    void Check(Tracked& player, int32_t levelBefore, int32_t expBefore) {
        if (!player.pristine) return;
        const int32_t exp = Int(player.id, "PlayerExp");
        const int32_t level = Int(player.id, "Level");
        const int32_t maxLevel = module_.GetMaxLevel();
        if (exp < 0) std::abort();
        if (level < levelBefore) std::abort();
        if (level != levelBefore && (level < 1 || level > maxLevel)) std::abort();
        if (level == levelBefore && level < maxLevel && exp < expBefore) std::abort();
        // Only the module changes a pristine player's values, each time
        // through its change handler.
        if (exp != expBefore || level != levelBefore) player.settled = true;
        if (!player.settled) return;
        const int32_t need = static_cast<int32_t>(module_.GetUpgradeExp(level));
        if (Int(player.id, "PlayerUpgradeExp") != need) std::abort();
        if (level < maxLevel && need > 0 && exp >= need) std::abort();
    }

    std::vector<int64_t> Totals() {
        std::vector<int64_t> totals;
        for (const Tracked& player : players_)
            totals.push_back(testsupport::ExpConservation::Total(module_, Int(player.id, "Level"),
                                                                 Int(player.id, "PlayerExp")));
        return totals;
    }

    // `operated`'s total also moved by what the host wrote into it.
    void CheckConserved(const std::vector<int64_t>& before, const ObjectId& operated) {
        const std::vector<int64_t> after = Totals();
        for (size_t i = 0; i < players_.size(); ++i) {
            const ObjectId& id = players_[i].id;
            const int64_t expected = before[i] + books_.Net(id) + (id == operated ? hostWritten_ : 0);
            if (after[i] == expected) continue;
            std::fprintf(stderr, "experience not conserved: player %u.%u total %" PRId64
                         ", expected %" PRId64 " (before %" PRId64 ", reported %" PRId64 ")\n",
                         id.first, id.second, after[i], expected, before[i], books_.Net(id));
            std::abort();
        }
    }

    int32_t Int(const ObjectId& obj, const char* name) { return host_.kernel().HostGet(obj, name).AsInt(); }

    refhost::Host& host_;
    LevelSystem& module_;
    std::vector<Tracked> players_;
    testsupport::ExpConservation books_;
    bool tableLoaded_ = false;  // the operation reloaded (or tried to) the level table
    int64_t hostWritten_ = 0;   // what the operation's host write moved "PlayerExp" by
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PrepareResources();
    fuzz::FuzzInput in(data, size);
    const int32_t maxLevel = DecodeMaxLevel(in.Byte());
    fuzz::Scratch().Write("Rule/LevelDefine.ini", LevelFile(in, maxLevel, std::to_string(maxLevel)).text);

    testsupport::ResetLevelGlobals();
    {
        LevelSystem module;
        refhost::Host host(fuzz::Scratch().Path());
        host.SetPrintSink([](const std::string&) {});
        host.UseModule(&module);
        if (!host.Start()) std::abort();
        host.kernel().AddPubRecord(u"Pub_AreaSpace", "AreaPublicRec",
                                   {VTYPE_INT, VTYPE_INT, VTYPE_INT, VTYPE_WIDESTR, VTYPE_INT, VTYPE_INT}, 64);
        Run run(host, module);
        run.AddPlayers(in);
        run.Operate(in);
    }
    testsupport::ResetLevelGlobals();
    return 0;
}
