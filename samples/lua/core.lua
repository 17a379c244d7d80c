-- The sample's script start-up: the host calls these while the main scene loads.
local events = {}

function core()
    local rpc = LuaRpc.CltLogicLuaRpc
    rpc.PackTableName = "C2S"
    rpc.UnPackTableName = "S2C"
    rpc:AddPackProtocol(1, "Login", "SS")
    rpc:AddPackProtocol(2, "SceneReady", "i")
end

local function connection()
    return require("GameConnection").Instance:GetConnId()
end

function preload() end
function initData() end
function initModule() end

-- The host hands the account over; the server answers with the hero and its scene.
function events.START_LOGIN(name, password)
    C2S.Login(connection(), name, password)
end

-- The hero stands in the scene: the server describes who else is there.
function events.CS_CHANGED_SCENE(sceneId)
    C2S.SceneReady(connection(), sceneId)
end

-- Native events reach the scripts here, the event name first.
function CS2LuaEvent(name, ...)
    local handler = events[name]
    if handler then handler(...) end
end
