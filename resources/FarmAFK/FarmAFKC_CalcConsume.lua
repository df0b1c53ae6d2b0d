-- AFK farming: what an hour of automatic farming costs, and the experience
-- factor it earns. The level system calls GetFarmAFKExpMul with no
-- arguments and reads one float: return a float (2.0), not an integer (2),
-- or the factor reads as 0.

local CONSUME_PER_HOUR = 20  -- farming charms used per hour

function CalcConsume(minutes)
  return math.ceil(minutes * CONSUME_PER_HOUR / 60)
end

function GetFarmAFKExpMul()
  return 2.0
end
