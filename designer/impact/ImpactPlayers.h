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

struct PlayersImpact {
    int32_t maxLevel = 0;  // the new MaxLevel, as the module answers it
    std::vector<PlayerOutcome> outcomes;  // one per player, in file order
};

// How many players meet each fate; those above the new MaxLevel are
// counted as such, not as losing their experience at the top.
struct PlayerCounts {
    size_t rises = 0, jumps = 0, above = 0, discarded = 0, stopped = 0, unaffected = 0;
};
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
