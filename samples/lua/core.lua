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

-- What the entities ask of the design tables that only the scripts hold: the table, the row and
-- the field, then any further keys; nothing for what the sample does not have.
local actorConf = {
    role_cfg = {normal_name_pos = "0,1.9,0", swim_name_pos = "0,0.9,0"},
}

ActorFunc = ActorFunc or {}

function ActorFunc.GetConf(table, row, field)
    local rows = actorConf[table]
    if rows then return rows[field] end
end

function preload() end
function initData() end
function initModule() end

-- The host hands the account over; the server answers with the hero and its scene.
function events.START_LOGIN(name, password)
    C2S.Login(connection(), name, password)
end

-- The main view on the lowest UI layer: the hero's HP, the scene's mini map and the skill
-- buttons.
local mainView = {}
local kThrust = 400012001

local function refreshMainView()
    local ui = UIInterface.instance
    mainView.hp:SetPlayerHp(ui:GetHp(), ui:GetMaxHp(), 0, 0)
    local scene = mainView.scene
    mainView.map.Url = string.format("maps/s%d/s%d_s.webp", scene, scene)
end

local function listenToButtons(root)
    local ui = UIInterface.instance
    local clicks = {
        attack = function() ui:OnBaseSkillClick() end,
        skill1 = function() ui:OnActiveSkillClick(kThrust) end,
        jump = function() ui:OnJumpClick() end,
    }
    for name, click in pairs(clicks) do
        local button = root.transform:Find("Skills/" .. name).gameObject
        UIEventListener.Get(button).onClick = UIEventListener.VoidDelegate(click)
    end
end

local function mainViewLoaded(view, request)
    local loader = LoadManager.getInstance()
    local root = loader:getResource(request, "MainView"):getSceneObject("MainView", -1)
    root.transform:SetParent(ViewTree.Instance:GetLayer(0).transform, false)
    view.root = root
    view.hp = root.transform:Find("Player/hp").gameObject:GetComponent("HpEffects")
    view.map = root.transform:Find("MiniMap").gameObject:GetComponent("SimpleBg")
    listenToButtons(root)
    refreshMainView()
end

local function openMainView(sceneId)
    mainView.scene = sceneId
    if mainView.root then return refreshMainView() end
    if mainView.loading then return end
    mainView.loading = true
    LoadManager.getInstance():LoadSceneBundle("ui/prefabs/mainview",
        LoadRequest.DownCompleteDelegate(mainViewLoaded, mainView), nil, nil, nil, 10, 0, false)
end

-- The hero stands in the scene: the server describes who else is there.
function events.CS_CHANGED_SCENE(sceneId)
    C2S.SceneReady(connection(), sceneId)
    openMainView(sceneId)
end

-- Native events reach the scripts here, the event name first.
function CS2LuaEvent(name, ...)
    local handler = events[name]
    if handler then handler(...) end
end
