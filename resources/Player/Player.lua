-- Player scripts called by the game logic modules.

-- Rewards handed out when a player reaches a level (a real game would give
-- items; the demo only announces them).
local level_rewards = {
  [5] = "a bag with 8 more slots",
  [10] = "the riding skill",
  [20] = "a second talent page",
  [30] = "access to guild wars",
  [60] = "the title \"Legend\"",
}

-- Called by the level system after "Level" rose from old_level to new_level
-- (several levels at once arrive as one call).
function on_levelup(player, old_level, new_level)
  print(string.format("    [Player.lua] %s: level %d -> %d", tostring(player), old_level, new_level))
  for level = old_level + 1, new_level do
    local reward = level_rewards[level]
    if reward then
      print(string.format("    [Player.lua] reward for level %d: %s", level, reward))
    end
  end
end
