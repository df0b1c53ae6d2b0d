-- One grant that raises a level, one with a multiplier, one refused script call.
local p = host.player{ Level = 1 }
print("player " .. tostring(p))
host.add_exp(p, 150, 0)
host.world("ExpMulNpc", "1")
host.add_exp(p, 10, 0)
zo_addexp(p, 1.5, 0)
