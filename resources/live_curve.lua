-- A live change of the level curve: while a player is online, the designer
-- makes level 6 cheaper and a game master reloads the level table without a
-- restart ("zo_reload_level_table").
--
-- Run it with `levelhost resources/live_curve.lua`. It changes
-- Rule/LevelDefine.ini in a copy of the resource folder only: the resources
-- stay as they were, also when the run is stopped halfway.

host.use_resource_copy()
print("working on a copy of the resources in the temporary folder")
local file = "Rule/LevelDefine.ini"
local original = assert(host.read_file(file), "no level file to change")

local function status(p, label)
  print(string.format("-> %s: level %d, experience %d of %d",
    label, host.level(p), host.get(p, "PlayerExp"), host.get(p, "PlayerUpgradeExp")))
end

local function reload(what)
  print(string.format("%s: zo_reload_level_table() = %s, level 5 -> 6 needs %d",
    what, tostring(zo_reload_level_table()), host.upgrade_exp(5)))
end

local function live_change()
  print("== A player of level 5 with 1500 experience; level 6 costs more ==")
  local hero = host.player{ Level = 5, PlayerExp = 1500 }
  status(hero, "online")

  print("== The designer lowers the cost of level 6 to 1200 ==")
  local cheaper, changed = original:gsub("\n6=%d+\n", "\n6=1200\n")
  assert(changed == 1, "the level file lists no cost for level 6")
  host.write_file(file, cheaper)
  reload("the new curve")
  status(hero, "the reload leaves the player alone")
  host.add_exp(hero, 10, 0)
  status(hero, "the next kill: the level-up by the ordinary rules")

  print("== A broken file is refused; the curve in force stays ==")
  host.write_file(file, "[PlayerLevelDefine]\nMaxLevel=-5\n")
  reload("MaxLevel -5")
end

live_change()
host.write_file(file, original)
reload("the original curve again")
