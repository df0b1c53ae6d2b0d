// ImpactPlayers: what a changed level curve does to the players already in
// the game, found by running each through the module on the new resources.
//
// For each dumped player a reference host (the module library loaded on the
// new resource directory) creates a player with the dumped "Level" and
// "PlayerExp" (written before "OnLoad", as a server restores a saved
// player), gives the smallest grant there is (1 experience from an NPC, no
// bonus in force) and reads back what the module made of it: the level,
// "PlayerExp" and "PlayerUpgradeExp". The fate below is read from those
// values, never worked out from the level rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "designer/impact/PlayersFile.h"
#include "refhost/lib/Host.h"

namespace refhost {

enum class PlayerFate {
    Unaffected,  // no rise, experience kept
    Rises,       // the level rose at the grant
    Discarded,   // the experience was thrown away (at or above the top)
    Stopped,     // under the top, and the module asks nothing to leave the level
};

struct PlayerOutcome {
    DumpedPlayer player;
    int32_t levelAfter = 0;
    int32_t expAfter = 0;
    int32_t upgradeAfter = 0;
    bool aboveMax = false;  // the dumped level is above the new MaxLevel
    PlayerFate fate = PlayerFate::Unaffected;

    // Risen by two levels or more: the experience covers more than a level.
    bool Jumps() const { return fate == PlayerFate::Rises && levelAfter - player.level >= 2; }
    // "level 12, experience 9000: rises to level 14 at the next grant ..."
    std::string Text(int32_t maxLevel) const;
};

// What the summary of a players run needs: one count per kind of player,
// each player in exactly one, so the counts add up to the players read.
struct PlayerCounts {
    size_t read = 0;
    size_t rises = 0;
    size_t jumps = 0;  // of those who rise
    size_t above = 0;  // above the new MaxLevel, whatever the grant did
    size_t discarded = 0;
    size_t stopped = 0;
    size_t unaffected = 0;

    void Add(const PlayerOutcome& outcome);
};

struct PlayersImpact {
    int32_t maxLevel = 0;  // the new MaxLevel, as the module answers it
    std::vector<PlayerOutcome> outcomes;  // one per player, in file order
};

// A host made ready for players to be run on it, one at a time: its
// transcript and message recording off, the new MaxLevel read.
class PlayerRunner {
public:
    explicit PlayerRunner(Host& host);
    int32_t MaxLevel() const { return maxLevel_; }
    // Runs `dumped` through the module; false with `error` set when the
    // player cannot be made.
    bool Run(const DumpedPlayer& dumped, PlayerOutcome& outcome, std::string& error);

private:
    Host& host_;
    int32_t maxLevel_;
};

// The counts of a run whose outcomes were all kept (the report draws them).
PlayerCounts CountOutcomes(const PlayersImpact& impact);

// Runs every player through the module of `host`, started on the new
// resources. Turns the host's transcript and message recording off. False
// with `error` set when a player cannot be made.
bool RunPlayersOn(Host& host, const std::vector<DumpedPlayer>& players, PlayersImpact& impact,
                  std::string& error);
// The same on a module started for it (StartModuleOn): false with `error`
// set also when the level file is refused or the module fails to start.
bool RunPlayersOnModule(const std::string& modulePath, const std::string& resources,
                        const std::vector<DumpedPlayer>& players, PlayersImpact& impact,
                        std::string& error);

}  // namespace refhost
