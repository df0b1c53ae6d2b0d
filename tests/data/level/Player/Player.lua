-- The level-up script: the module runs it after each level change.
function on_levelup(player, old_level, new_level)
end
