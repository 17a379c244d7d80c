-- The sample's script start-up: the host calls these while the main scene loads.
local events = {}

function core()
    local rpc = LuaRpc.CltLogicLuaRpc
    rpc.PackTableName = "C2S"
    rpc.UnPackTableName = "S2C"
    rpc:AddPackProtocol(1, "Login", "SS")
end

function preload() end
function initData() end
function initModule() end

-- The host hands the account over; the server answers with the hero and its scene.
function events.START_LOGIN(name, password)
    local connection = require("GameConnection").Instance
    C2S.Login(connection:GetConnId(), name, password)
end

-- Native events reach the scripts here, the event name first.
function CS2LuaEvent(name, ...)
    local handler = events[name]
    if handler then handler(...) end
end
