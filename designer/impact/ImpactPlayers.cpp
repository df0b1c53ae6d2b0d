// Running dumped players through the module on the new resources.
#include "designer/impact/ImpactPlayers.h"

#include "designer/shared/StartModule.h"
#include "refhost/lib/Counted.h"

namespace refhost {
namespace {

constexpr int32_t kSmallestGrant = 1;
constexpr ExpReason kNpcReason = 0;

// Each player gets its own object, created with the dumped values, granted once, read back and
// then destroyed, so no player stays in the kernel for the next one.
bool RunOne(Host& host, const DumpedPlayer& dumped, PlayerOutcome& outcome, std::string& error) {
    Kernel& kernel = host.kernel();
    ILevelSystem& levels = *host.LevelSystem();
    const ObjectId player = host.CreatePlayer(
        {{"Level", Value::Int(dumped.level)}, {"PlayerExp", Value::Int(dumped.exp)}});
    if (player.IsNull()) {
        // The message names the player's line in the file and adds the host's own error.
        error = "cannot create the player of line " + std::to_string(dumped.line) + ": " + host.Error();
        return false;
    }
    levels.AddExp(&kernel, player, kSmallestGrant, kNpcReason);
    outcome.player = dumped;
    outcome.levelAfter = levels.GetLevel(&kernel, player);
    outcome.expAfter = kernel.HostGet(player, "PlayerExp").AsInt();
    outcome.upgradeAfter = kernel.HostGet(player, "PlayerUpgradeExp").AsInt();
    kernel.DestroyObject(player);
    return true;
}

// The checks run in order, and the first match decides. Level 12 with 9000 experience that ends at
// level 14 rises. Otherwise experience reset to 0 means discarded. Otherwise an upgrade cost below
// 1 under the top means stopped.
PlayerFate FateOf(const PlayerOutcome& o, int32_t maxLevel) {
    if (o.levelAfter > o.player.level) return PlayerFate::Rises;
    const int64_t offered = int64_t{o.player.exp} + kSmallestGrant;
    if (o.expAfter < offered && o.expAfter == 0) return PlayerFate::Discarded;
    if (o.levelAfter < maxLevel && o.upgradeAfter < 1) return PlayerFate::Stopped;
    return PlayerFate::Unaffected;
}

}  // namespace

std::string PlayerOutcome::Text(int32_t maxLevel) const {
    const std::string level = std::to_string(player.level);
    std::string text = "level " + level + ", experience " + std::to_string(player.exp) + ": ";
    switch (fate) {
    case PlayerFate::Rises:
        // The number of levels gained is pluralised by Counted: "(2 levels)".
        return text + "rises to level " + std::to_string(levelAfter) + " at the next grant (" +
               Counted(levelAfter - player.level, "level") + "), keeps " + std::to_string(expAfter) + " experience" +
               (upgradeAfter > 0 ? ", the next level costs " + std::to_string(upgradeAfter) : "");
    case PlayerFate::Discarded:
        // The wording depends on whether the dumped level is above the new MaxLevel or at the top.
        return text + (aboveMax ? "stays at level " + level + " above MaxLevel " + std::to_string(maxLevel)
                                : "stays at the top level " + level) +
               "; the next grant throws its experience away (PlayerExp 0)";
    case PlayerFate::Stopped:
        return text + "stays at level " + level +
               ": the new curve asks no experience to leave it, so experience only gathers";
    case PlayerFate::Unaffected:
        break;
    }
    return text + "no change beyond the grant";
}

void PlayerCounts::Add(const PlayerOutcome& outcome) {
    ++read;
    // Players above the new MaxLevel are counted there alone, so each player lands in exactly one
    // count. `jumps` is a subset of `rises` and is not part of that sum.
    if (outcome.aboveMax) {
        ++above;
        return;
    }
    switch (outcome.fate) {
    case PlayerFate::Rises:
        ++rises;
        jumps += outcome.Jumps();
        break;
    case PlayerFate::Discarded: ++discarded; break;
    case PlayerFate::Stopped: ++stopped; break;
    case PlayerFate::Unaffected: ++unaffected; break;
    }
}

PlayerCounts CountOutcomes(const PlayersImpact& impact) {
    PlayerCounts counts;
    for (const PlayerOutcome& outcome : impact.outcomes) counts.Add(outcome);
    return counts;
}

PlayerRunner::PlayerRunner(Host& host) : host_(host) {
    // Done once, before any player, so the players' runs are not recorded.
    host.kernel().GetTranscript().SetEnabled(false);
    host.siblings().sysInfo.SetRecording(false);
    // Read once here; every Run compares against this value.
    maxLevel_ = host.LevelSystem()->GetMaxLevel();
}

bool PlayerRunner::Run(const DumpedPlayer& dumped, PlayerOutcome& outcome, std::string& error) {
    if (!RunOne(host_, dumped, outcome, error)) return false;
    // aboveMax is set before FateOf, from the dumped level and not the level after the grant.
    outcome.aboveMax = dumped.level > maxLevel_;
    outcome.fate = FateOf(outcome, maxLevel_);
    return true;
}

bool RunPlayersOn(Host& host, const std::vector<DumpedPlayer>& players, PlayersImpact& impact,
                  std::string& error) {
    // Reset first; on a failure it keeps the outcomes of the players before the failing one.
    impact = PlayersImpact{};
    PlayerRunner runner(host);
    impact.maxLevel = runner.MaxLevel();
    impact.outcomes.reserve(players.size());
    for (const DumpedPlayer& dumped : players) {
        PlayerOutcome outcome;
        if (!runner.Run(dumped, outcome, error)) return false;
        impact.outcomes.push_back(outcome);
    }
    return true;
}

bool RunPlayersOnModule(const std::string& modulePath, const std::string& resources,
                        const std::vector<DumpedPlayer>& players, PlayersImpact& impact,
                        std::string& error) {
    // Reset before the start, so a failed start leaves the result empty.
    impact = PlayersImpact{};
    const StartedModule started = StartModuleOn(modulePath, resources);
    if (!started.Started()) {
        error = started.error;
        return false;
    }
    return RunPlayersOn(*started.host, players, impact, error);
}

}  // namespace refhost
