-- The sample's script start-up: the host calls these while the main scene loads.
local events = {}

function core()
    local rpc = LuaRpc.CltLogicLuaRpc
    rpc.PackTableName = "C2S"
    rpc.UnPackTableName = "S2C"
    rpc:AddPackProtocol(1, "Login", "SS")
    rpc:AddPackProtocol(2, "SceneReady", "i")
    rpc:AddUnPackProtocol(101, "LearnSkills", "t{ii}")
end

-- The codec calls the server's calls in this table.
S2C = S2C or {}

-- The server grants the hero's skills, each with its level; the hero then fights by itself,
-- as the automatic battle button would have it.
function S2C.LearnSkills(connId, skills)
    local ui = UIInterface.instance
    for pos, skill in ipairs(skills) do
        ui:UpdateRoleSkill(skill[1], skill[2], pos)
    end
    ui:StartHook()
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
