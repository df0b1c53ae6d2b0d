// The game's scripts that the level system runs: where they lie (relative to
// the host's resource path, composed with a backslash) and the functions it
// calls. The level system calls them and the reference host's data checker
// runs them; both take the names from here.
#pragma once

namespace level_scripts {

// on_levelup(player, old level, new level), no results: after "Level" rose.
constexpr const char* kLevelUpFile = "Player\\Player.lua";
constexpr const char* kLevelUpFunction = "on_levelup";

// GetFarmAFKExpMul(), one result that must be a float: the AFK factor. An
// integer result reads as the factor 0.
constexpr const char* kAfkFile = "FarmAFK\\FarmAFKC_CalcConsume.lua";
constexpr const char* kAfkFunction = "GetFarmAFKExpMul";

}  // namespace level_scripts
