-- The levelhost demo: a new player's first steps, grant by grant.
--
-- Run it with `scripts/demo.sh` (or `levelhost resources/demo.lua`). Lines
-- starting with a blank and an event name are what the level module did:
-- property and data writes, commands, system messages and script runs.

local function status(p, label)
  print(string.format("-> %s: level %d, experience %d of %d",
    label, host.level(p), host.get(p, "PlayerExp"), host.get(p, "PlayerUpgradeExp")))
end

local function step(title)
  print("")
  print("== " .. title .. " ==")
end

step("A new player enters the world")
local hero = host.player{ Level = 1, GuildName = "Azure Wolves" }
print(string.format("player %s created; the level table ends at level %d", tostring(hero), host.max_level()))
print(string.format("level 1 -> 2 needs %d experience, level 9 -> 10 needs %d",
  host.upgrade_exp(1), host.upgrade_exp(9)))
status(hero, "after loading")

step("Killing a few NPCs (reason 0)")
host.add_exp(hero, 40, 0)
status(hero, "after 40 experience")
host.add_exp(hero, 75, 0)
status(hero, "after 75 more: the first level-up")

step("A world-wide event: NPC experience x1.5")
host.world("ExpMulNpc", "0.5")
print(string.format("the NPC multiplier is now %.2f", host.exp_mul(hero, 0)))
local amount = math.floor(200 * host.exp_mul(hero, 0))
print(string.format("an NPC worth 200 experience now gives %d", amount))
host.add_exp(hero, amount, 0)
status(hero, "after the event kill")

step("The guild holds an area: +5% of NPC experience")
host.area("Azure Wolves", 50)
host.add_exp(hero, 600, 0)
status(hero, "after 600 (plus the area bonus)")

step("The road of one NPC grant: a raid boss worth 30000 experience")
-- 1. The killing module asks for the NPC multiplier (world event x1.5) and
--    multiplies before granting; 2. the module adds the guild's area bonus
--    (5% of the unmultiplied 30000) and sends command 175; 3. it stores the
--    reason and raises PlayerExp; 4. the change handler spends it against the
--    level table: one "2001", one on_levelup and one command 50 for the whole
--    climb; 5. the player is told "2004" (amount, multiplier) and "2005" (bonus).
local boss = math.floor(30000 * host.exp_mul(hero, 0))
print(string.format("multiplier %.2f: the boss grants %d, plus the area bonus", host.exp_mul(hero, 0), boss))
host.add_exp(hero, boss, 0)
status(hero, "after the raid boss: several levels in one grant")

step("A task reward (reason 1): no area bonus, no multiplier")
host.add_exp(hero, 5000, 1)
status(hero, "after the task")

step("AFK farming (reason 6): the farming script doubles the NPC factor")
local afk = host.exp_mul(hero, 6)
print(string.format("AFK multiplier: %.2f", afk))
host.add_exp(hero, math.floor(1000 * afk), 6)
status(hero, "after an hour of farming")

step("A script grants experience through zo_addexp")
print("zo_role_max_level() = " .. tostring(zo_role_max_level()))
print("zo_role_upgrade_exp(10) = " .. tostring(zo_role_upgrade_exp(10)))
print("zo_addexp(hero, 3000, 2) = " .. tostring(zo_addexp(hero, 3000, 2)))
-- 1.5 is not an integer: the function reports a script error and answers nothing
print("zo_addexp(hero, 1.5, 0) = " .. tostring((zo_addexp(hero, 1.5, 0))))
status(hero, "after the script")

step("Anti-addiction: halved, then no experience at all")
host.unenthrall(hero, 2)
print(string.format("multiplier while tired: %.2f", host.exp_mul(hero, 0)))
host.unenthrall(hero, 3)
print(string.format("multiplier after too long online: %.2f", host.exp_mul(hero, 0)))
host.unenthrall(hero, 0)

step("A long career: straight to the top level")
host.add_exp(hero, 20000000, 9)
status(hero, "at the top")

step("The cap: an NPC kill at the top level")
-- The grant is announced as usual, but the change handler finds the player at
-- the top level and discards the experience.
host.add_exp(hero, 500, 0)
status(hero, "experience at the top level is discarded")

print("")
print("The error counted in the summary is shown on purpose: zo_addexp(hero, 1.5, 0)")
print("is refused because 1.5 is not an integer (\"A script grants experience\" above).")
