print("before")
local missing = nil
missing.call()
