// Granting experience: LevelSystem::AddExp through the reference host (the
// kernel, the critical manager delivering "PlayerExp" changes, the
// siblings), against a floor that makes exactly the same kernel and sibling
// calls with precomputed values and prebuilt argument lists: the least any
// implementation must do through this host. Both sides run in the same world,
// built the same way; only the floor's change handler is bound to
// "PlayerExp" under the module's handler name. Each figure also counts the heap
// allocations per grant ("allocs"): the module should add none to the floor's.
//
// Grants: an NPC grant (reason 0) without a level-up, one with a level-up
// with the Lua "on_levelup" and one whose Player.lua lacks it, and a grant at
// the top level. Every grant takes the whole NPC path: anti-addiction query,
// scene and player bonuses, the world setting (multiplier 1.25), the prize
// multiplier, the guild area bonus (12 on 100), command 175, the reason data
// item, the raise, "2004" and "2005"; then the change handler's level check.
// The transcript and the message log of the reference host are off.
//
// Before measuring, one grant of each side runs with the kernel's call log on;
// the two call logs, the messages sent and the player's state must agree, or
// the benchmark stops with an error (the smoke run checks this too).
//
// Names: AddExp/<NoLevelUp|LevelUpScript|LevelUpNoScript|TopLevel>/<Module|Floor>.
//
// Instruction counts: timed ratios on a shared machine drift from run to
// run; instruction counts do not. With LEVELMODULE_GRANT_COUNT=n in the
// environment, "AddExpCount/<grant>/<Module|Floor>" also run, exactly n
// grants each. Every grant goes through CountedModuleGrant or
// CountedFloorGrant, the two functions the callgrind section of
// scripts/bench.sh collects (bench/grant_instructions.awk reads its output).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Utility/VarList.h"
#include "bench/support/AllocationTally.h"
#include "bench/support/BenchFiles.h"
#include "host/ISiblingModules.h"
#include "level/LevelCallbacks.h"
#include "level/LevelSystem.h"
#include "refhost/lib/Host.h"
#include "refhost/lib/Kernel.h"
#include "refhost/lib/Siblings.h"
#include "refhost/lib/Value.h"
#include "tests/support/LevelGlobalsReset.h"
#include "tests/support/TempDir.h"

namespace {

using refhost::Value;

enum class Grant { kNoLevelUp, kLevelUpScript, kLevelUpNoScript, kTopLevel };

constexpr int32_t kMaxLevel = 100000;
constexpr int32_t kAmount = 100;
constexpr int32_t kAreaRate = 150;         // 100 / 1.25 * 0.01 * 15 = a bonus of 12
constexpr int32_t kGranted = 112;          // amount and bonus
constexpr float kMul = 1.25f;              // 1 + the world's "ExpMulNpc"
constexpr int32_t kLevelCost = kGranted;   // levels 3 and up: one level per grant
constexpr int32_t kUnreachable = 2000000000;  // level 1 -> 2: never reached here
constexpr int kResetEvery = 40000;         // grants between two resets of the player

int LevelCost(int level) { return level == 2 ? kUnreachable : kLevelCost; }

int32_t StartLevel(Grant grant) {
    switch (grant) {
    case Grant::kNoLevelUp: return 1;
    case Grant::kTopLevel: return kMaxLevel;
    default: return 2;
    }
}

std::string PlayerScript(Grant grant) {
    if (grant == Grant::kLevelUpNoScript)
        return "-- Player scripts without a level-up hook.\nfunction on_login(player) end\n";
    return "-- Level-up hook: a game would hand out rewards here.\n"
           "function on_levelup(player, old_level, new_level) end\n";
}

// ---- The world: host, module, one player ------------------------------------------

class World {
public:
    // Both sides build the same world: the module starts, the player is
    // loaded (the module's load callback sets "PlayerUpgradeExp" and binds
    // its change handler to "PlayerExp"). For the floor, `expHandler` takes
    // the handler's registered name before the player is loaded, so the same
    // binding calls the floor's handler instead of the module's.
    explicit World(Grant grant, CriticalFunction expHandler = nullptr)
        : host_(Resources(grant)), grant_(grant) {
        testsupport::ResetLevelGlobals();
        host_.UseModule(&module_);
        ok_ = host_.Start();
        refhost::Kernel& k = kernel();
        if (expHandler != nullptr)
            ok_ = ok_ && siblings().critical.RegisterCriticalFunc(&k, expHandler, level::kExpChangedName);
        host_.siblings().gameWorld.SetWorldConfig("ExpMulNpc", "0.25");
        k.AddPubRecord(u"Pub_AreaSpace", "AreaPublicRec",
                       {VTYPE_INT, VTYPE_INT, VTYPE_INT, VTYPE_WIDESTR, VTYPE_INT, VTYPE_INT}, 64);
        k.AddPubRecordRow(u"Pub_AreaSpace", "AreaPublicRec",
                          {Value::Int(1), Value::Int(0), Value::Int(0), Value::Wide(u"Wolves"),
                           Value::Int(0), Value::Int(kAreaRate)});
        player_ = host_.CreatePlayer({{"Level", Value::Int(StartLevel(grant))},
                                      {"GuildName", Value::Wide(u"Wolves")}});
        ok_ = ok_ && !player_.IsNull();
        Quiet(true);
    }
    ~World() { testsupport::ResetLevelGlobals(); }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    bool Ok() const { return ok_; }
    refhost::Kernel& kernel() { return host_.kernel(); }
    refhost::SiblingSet& siblings() { return host_.siblings(); }
    ILevelSystem& api() { return module_; }
    const ObjectId& player() const { return player_; }

    // Transcript and message log off (measuring) or on (checking).
    void Quiet(bool quiet) {
        kernel().GetTranscript().SetEnabled(!quiet);
        kernel().GetTranscript().Clear();
        siblings().sysInfo.SetRecording(!quiet);
        siblings().sysInfo.Clear();
    }
    // Puts the player back where the grants started (a level-up grant climbs
    // one level each time; the top level stays, the rest keeps its level).
    void ResetPlayer() {
        kernel().HostSet(player_, "Level", Value::Int(StartLevel(grant_)));
        kernel().HostSet(player_, "PlayerExp", Value::Int(0));
    }
    int32_t Get(const char* name) { return kernel().HostGet(player_, name).AsInt(); }

private:
    static std::string Resources(Grant grant) {
        static std::unique_ptr<testsupport::TempDir> dirs[4];
        std::unique_ptr<testsupport::TempDir>& dir = dirs[static_cast<int>(grant)];
        if (!dir) {
            dir = std::make_unique<testsupport::TempDir>();
            dir->Write("Rule/LevelDefine.ini", bench::LevelFileText(kMaxLevel, LevelCost));
            dir->Write("Struct/LevelSystem.xml", testsupport::SourceFile("resources/Struct/LevelSystem.xml"));
            dir->Write("Player/Player.lua", PlayerScript(grant));
        }
        return dir->Path();
    }

    refhost::Host host_;
    LevelSystem module_;
    Grant grant_;
    ObjectId player_;
    bool ok_ = false;
};

// ---- The floor ----------------------------------------------------------------------

// The calls AddExp and the change handler make for these grants, in the
// same order with the same arguments, nothing computed that could be known
// beforehand. Lists are built once and only their changing ints rewritten.
class Floor {
public:
    Floor(World& world, Grant grant)
        : kernel_(&world.kernel()),
          player_(world.player()),
          grant_(grant),
          unenthrall_(&world.siblings().unenthrall),
          gameWorld_(&world.siblings().gameWorld),
          multiPrize_(&world.siblings().multiPrize),
          sysInfo_(&world.siblings().sysInfo) {
        grantCommand_.AddInt(175);
        grantCommand_.AddInt(0);
        grantCommand_.AddInt(kGranted);
        grantMessage_.AddInt(kGranted);
        grantMessage_.AddFloat(kMul);
        bonusMessage_.AddInt(kGranted - kAmount);
        levelMessage_.AddInt(0);
        scriptArgs_.AddObject(player_);
        scriptArgs_.AddInt(0);
        scriptArgs_.AddInt(0);
        levelCommand_.AddInt(50);
        for (int k = 0; k < 4; ++k) levelCommand_.AddInt(0);
        s_current = this;
    }
    ~Floor() { s_current = nullptr; }
    Floor(const Floor&) = delete;
    Floor& operator=(const Floor&) = delete;

    // The change handler the world binds to the player's "PlayerExp".
    static CriticalFunction ExpHandler() { return OnExpChanged; }

    __attribute__((noinline)) void AddExp() {
        IKernel* k = kernel_;
        const ObjectId& p = player_;
        // The multiplier.
        unenthrall_->GetUnenthrallState(k, p, 0);
        const ObjectId scene = k->GetScene();
        k->QueryInt(scene, "CanAddExp");
        k->QueryFloat(p, "AddExpMulNpc");
        k->QueryFloat(scene, "AddExpMulNpc");
        gameWorld_->GetWorldConfig(k, "ExpMulNpc");
        multiPrize_->GetPrizeMul(k, 5001);
        // The guild area bonus.
        const char16_t* guild = k->QueryWideStr(p, "GuildName");
        k->CheckGuildName(guild);
        k->FindPubSpace(u"Pub_AreaSpace");
        const uint32_t space = k->GetPubSpaceIndex(u"Pub_AreaSpace");
        const uint32_t row = k->FindPubRecordRowWideStr(space, "AreaPublicRec", 3, guild);
        k->QueryPubRecordInt(space, "AreaPublicRec", row, 5);
        // The grant.
        k->Command(p, p, grantCommand_);
        k->QueryInt(p, "PlayerExp");
        if (!k->FindData(p, "AddLevelReason")) k->AddData(p, "AddLevelReason", VTYPE_INT);
        k->SetDataInt(p, "AddLevelReason", 0);
        k->IncInt(p, "PlayerExp", kGranted);
        sysInfo_->SendSysInfo(k, p, 1, "2004", grantMessage_);
        sysInfo_->SendSysInfo(k, p, 1, "2005", bonusMessage_);
    }

private:
    static int OnExpChanged(IKernel* k, const ObjectId& p, const char*, const VarValue& old) {
        const int32_t now = k->QueryInt(p, "PlayerExp");
        if (k->FindData(p, "AddLevelReason")) k->QueryDataInt(p, "AddLevelReason");
        k->RemoveData(p, "AddLevelReason");
        Floor* self = s_current;
        if (now - old.value.intValue < 1 || self == nullptr || self->checking_) return 1;
        self->checking_ = true;
        self->CheckLevel(now - old.value.intValue);
        self->checking_ = false;
        return 1;
    }

    void CheckLevel(int32_t delta) {
        IKernel* k = kernel_;
        const ObjectId& p = player_;
        const int32_t level = k->QueryInt(p, "Level");
        if (grant_ == Grant::kTopLevel) {
            k->SetInt(p, "PlayerExp", 0);
            return;
        }
        const int32_t exp = k->QueryInt(p, "PlayerExp");
        k->QueryInt(p, "ExpDiscountValue");
        if (grant_ == Grant::kNoLevelUp) {
            k->SetInt(p, "PlayerExp", exp);
            k->SetInt(p, "PlayerUpgradeExp", kUnreachable);
            return;
        }
        k->SetInt(p, "ExpDiscountValue", 0);
        // "PlayerExp" around the level change: what a level-up script grants
        // meanwhile is kept (here it grants nothing).
        k->QueryInt(p, "PlayerExp");
        k->QueryInt(p, "Level");
        k->SetInt(p, "Level", level + 1);
        levelMessage_.SetInt(0, level + 1);
        sysInfo_->SendSysInfo(k, p, 1, "2001", levelMessage_);
        scriptArgs_.SetInt(1, level);
        scriptArgs_.SetInt(2, level + 1);
        k->RunScript("Player\\Player.lua", "on_levelup", scriptArgs_, 0, nullptr);
        levelCommand_.SetInt(1, level);
        levelCommand_.SetInt(2, level + 1);
        levelCommand_.SetInt(3, delta);
        k->Command(p, p, levelCommand_);
        // What the script granted or took, the reason of a grant it made
        // (left on the player when changes made inside the handler are not
        // delivered), and the level it left.
        k->QueryInt(p, "PlayerExp");
        k->FindData(p, "AddLevelReason");
        k->QueryInt(p, "Level");
        k->SetInt(p, "PlayerExp", exp - kLevelCost);
        k->SetInt(p, "PlayerUpgradeExp", kLevelCost);
    }

    static inline Floor* s_current = nullptr;

    IKernel* kernel_;
    ObjectId player_;
    Grant grant_;
    IUnenthrallSystem* unenthrall_;
    IGameWorldSystem* gameWorld_;
    IMultiPrizeSystem* multiPrize_;
    ISysInfoSystem* sysInfo_;
    bool checking_ = false;
    CVarList grantCommand_, grantMessage_, bonusMessage_, levelMessage_, scriptArgs_, levelCommand_;
};

// ---- Checking that both sides do the same ------------------------------------------

// What one grant did: every kernel call, every message, the player after it.
struct Trace {
    std::vector<std::string> calls;
    std::vector<std::string> messages;
    int32_t level = 0;
    int32_t exp = 0;
    int unenthrallQueries = 0;
};

template <typename GrantOnce>
Trace TraceOneGrant(World& world, GrantOnce grantOnce) {
    world.Quiet(false);
    world.kernel().ClearCallLog();
    world.kernel().EnableCallLog(true);
    const int queries = world.siblings().unenthrall.QueryCount();
    grantOnce();
    world.kernel().EnableCallLog(false);
    Trace trace;
    trace.calls = world.kernel().CallLogTexts();
    world.kernel().ClearCallLog();
    for (const auto& message : world.siblings().sysInfo.Messages()) {
        std::string text = message.id + "(" + std::to_string(message.kind) + "):";
        for (const Value& arg : message.args) text += arg.ToText() + ",";
        trace.messages.push_back(text);
    }
    trace.level = world.Get("Level");
    trace.exp = world.Get("PlayerExp");
    trace.unenthrallQueries = world.siblings().unenthrall.QueryCount() - queries;
    world.Quiet(true);
    return trace;
}

// The module's trace of one grant, made once per kind of grant.
const Trace& ModuleTrace(Grant grant) {
    static std::unique_ptr<Trace> traces[4];
    std::unique_ptr<Trace>& trace = traces[static_cast<int>(grant)];
    if (!trace) {
        World world(grant);
        trace = std::make_unique<Trace>(
            TraceOneGrant(world, [&] { world.api().AddExp(&world.kernel(), world.player(), kAmount, 0); }));
    }
    return *trace;
}

// Why the module's grant is not the expected one; empty when it is.
std::string CheckModuleGrant(Grant grant, const Trace& trace) {
    const int32_t start = StartLevel(grant);
    const bool levelUp = grant == Grant::kLevelUpScript || grant == Grant::kLevelUpNoScript;
    if (trace.level != (levelUp ? start + 1 : start)) return "unexpected level after a grant";
    if (trace.exp != (grant == Grant::kNoLevelUp ? kGranted : 0)) return "unexpected experience after a grant";
    if (trace.messages.size() != (levelUp ? 3u : 2u)) return "unexpected messages after a grant";
    return {};
}

std::string FirstDifference(const Trace& module, const Trace& floor) {
    const size_t n = std::max(module.calls.size(), floor.calls.size());
    for (size_t i = 0; i < n; ++i) {
        const std::string a = i < module.calls.size() ? module.calls[i] : "(none)";
        const std::string b = i < floor.calls.size() ? floor.calls[i] : "(none)";
        if (a != b) return "call " + std::to_string(i) + ": module " + a + ", floor " + b;
    }
    if (module.messages != floor.messages) return "the messages differ";
    if (module.level != floor.level || module.exp != floor.exp) return "the player's state differs";
    if (module.unenthrallQueries != floor.unenthrallQueries) return "the anti-addiction queries differ";
    return {};
}

// ---- Benchmarks ---------------------------------------------------------------------

// One grant of each side, out of line so that callgrind can collect exactly
// the grants and nothing of the world around them.
__attribute__((noinline)) void CountedModuleGrant(ILevelSystem& api, IKernel* kernel,
                                                  const ObjectId& player) {
    api.AddExp(kernel, player, kAmount, 0);
}
__attribute__((noinline)) void CountedFloorGrant(Floor& floor) { floor.AddExp(); }

void GrantModule(benchmark::State& state, Grant grant) {
    const std::string problem = CheckModuleGrant(grant, ModuleTrace(grant));
    World world(grant);
    if (!world.Ok() || !problem.empty()) {
        state.SkipWithError(world.Ok() ? problem.c_str() : "the world did not start");
        return;
    }
    ILevelSystem& api = world.api();
    IKernel* kernel = &world.kernel();
    const ObjectId player = world.player();
    // One grant first, as the floor's checked grant: the kernel makes its
    // data item list on the first grant, not on every one.
    api.AddExp(kernel, player, kAmount, 0);
    world.ResetPlayer();
    int sinceReset = 0;
    bench::AllocationTally tally(state);
    for (auto _ : state) {
        CountedModuleGrant(api, kernel, player);
        if (++sinceReset == kResetEvery) {
            sinceReset = 0;
            world.ResetPlayer();
        }
    }
}

void GrantFloor(benchmark::State& state, Grant grant) {
    const Trace& moduleTrace = ModuleTrace(grant);
    World world(grant, Floor::ExpHandler());
    if (!world.Ok()) {
        state.SkipWithError("the world did not start");
        return;
    }
    Floor floor(world, grant);
    const std::string difference =
        FirstDifference(moduleTrace, TraceOneGrant(world, [&] { floor.AddExp(); }));
    if (!difference.empty()) {
        state.SkipWithError(("the floor differs from the module: " + difference).c_str());
        return;
    }
    world.ResetPlayer();
    int sinceReset = 0;
    bench::AllocationTally tally(state);
    for (auto _ : state) {
        CountedFloorGrant(floor);
        if (++sinceReset == kResetEvery) {
            sinceReset = 0;
            world.ResetPlayer();
        }
    }
}

void RegisterAll() {
    const std::pair<const char*, Grant> grants[] = {
        {"NoLevelUp", Grant::kNoLevelUp},
        {"LevelUpScript", Grant::kLevelUpScript},
        {"LevelUpNoScript", Grant::kLevelUpNoScript},
        {"TopLevel", Grant::kTopLevel},
    };
    for (const auto& [name, grant] : grants) {
        benchmark::RegisterBenchmark((std::string("AddExp/") + name + "/Module").c_str(), GrantModule, grant);
        benchmark::RegisterBenchmark((std::string("AddExp/") + name + "/Floor").c_str(), GrantFloor, grant);
    }
    const char* count = std::getenv("LEVELMODULE_GRANT_COUNT");
    const long grantsToCount = count != nullptr ? std::strtol(count, nullptr, 10) : 0;
    if (grantsToCount <= 0) return;
    for (const auto& [name, grant] : grants) {
        benchmark::RegisterBenchmark((std::string("AddExpCount/") + name + "/Module").c_str(), GrantModule, grant)
            ->Iterations(grantsToCount);
        benchmark::RegisterBenchmark((std::string("AddExpCount/") + name + "/Floor").c_str(), GrantFloor, grant)
            ->Iterations(grantsToCount);
    }
}

const bool g_registered = (RegisterAll(), true);

}  // namespace
