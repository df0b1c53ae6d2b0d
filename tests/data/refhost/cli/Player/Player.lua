function on_levelup(player, old_level, new_level)
  print("on_levelup " .. tostring(player) .. " " .. old_level .. " " .. new_level)
end
