/*
 * Takes the client from a fresh main scene to the running game by way of one state variable. Awake
 * hooks up the listeners and starts the config load; from then on FixedUpdate runs at most one
 * stage of stepState per step. Some stages move on by themselves, while others wait for an event
 * handler to write the next state: configComplete leads to the scripts, lua_init_done to startup
 * and loadRoleFinised to parsing the role. After eFinished the same step drives onGameRunning. A
 * connection error parks the machine in eInit.
 */
#include "core/GameLoader.h"

#include "combat/effects/QOR_EffectManager.h"
#include "core/AppFacade.h"
#include "core/GlobalVar.h"
#include "core/LuaManager.h"
#include "core/MsgUtil.h"
#include "core/QOR_ContainerUtil.h"
#include "core/QOR_FrameTimer.h"
#include "core/QOR_FrameTimerManager.h"
#include "core/QOR_TimerFrame.h"
#include "data/QOR_ConfigManager.h"
#include "data/QOR_Language.h"
#include "data/TextMgr.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"
#include "interp/host/ScriptManager.h"
#include "net/QOR_ConnectionManager.h"
#include "resources/LoadManager.h"
#include "resources/QOR_AutoUpdateUtil.h"
#include "resources/QOR_UpdateResourceBackground.h"
#include "resources/ServerConfig.h"
#include "resources/UrlManager.h"
#include "ui/LoadingScreen.h"
#include "ui/ViewTree.h"
#include "world/GameWorld.h"
#include "world/LogicCenter.h"

namespace {

// Nothing below refers to this object: constructing it during static initialisation is what
// registers the type under its name.
const engine::ComponentRegistration<GameLoader> registration(engine::ComponentModule::MainGame,
                                                             "GameLoader");

using Listener = MsgUtil::funcDelegate;

// The script host's progress reaches the loading screen only while a loader is alive.
void showLoadProgress(std::int32_t progress) {
    // The handle is assigned in Start, not in Awake, so progress reported between the two is
    // dropped unless an earlier loader still holds it.
    if (!GameLoader::Instance()) return;
    if (auto* screen = LoadingScreen::getInstance()) {
        screen->setPrgress(TextMgr::getUITranslation("登录中..."), progress);
    }
}

}  // namespace

void GameLoader::Awake() {
    engine::Application::setSleepTimeout(engine::Application::kNeverSleep);
    engine::Application::setRunInBackground(true);
    engine::Time::setFixedDeltaTime(kFixedStep);
    LogicCenter::Instance().Init();
    MsgUtil::addEventListener("connectError", Listener::bind(this, &GameLoader::onConnectionError));
    MsgUtil::addEventListener("connectionLost",
                              Listener::bind(this, &GameLoader::onConnectionLost));
    MsgUtil::addEventListener("configComplete",
                              Listener::bind(this, &GameLoader::onConfigComplete));
    MsgUtil::addEventListener("lua_init_done", Listener::bind(this, &GameLoader::onLuaComplete));
    MsgUtil::addEventListener("50999999", Listener::bind(this, &GameLoader::onHeartBeat));
    MsgUtil::addEventListener("loadRoleFinised",
                              Listener::bind(this, &GameLoader::onLoadRoleFinised));
    MsgUtil::addEventListener("sceneChanged", Listener::bind(this, &GameLoader::onSceneChanged));
    // Set before config->init(): a configComplete raised inside that call would move the state to
    // eInitLua, and a later assignment would undo it. The listeners are added above for the same
    // reason.
    loadState = eInitConf;
    if (auto* screen = LoadingScreen::getInstance()) {
        screen->show(1, 0, 0);
        screen->setPrgress(TextMgr::getUITranslation("登录中..."), 50);
    }
    // A free function that holds no loader pointer, so the hook may outlive this component.
    LuaManager::showProgress = showLoadProgress;
    config = &QOR_ConfigManager::getInstance();
    config->init();
    if (auto* tree = ViewTree::Instance()) {
        for (int layer = 0; layer <= 2; ++layer) {
            auto* object = tree->GetLayer(layer);
            auto* rect = object ? object->getComponent<engine::RectTransform>() : nullptr;
            if (rect) rect->setAnchoredPosition3D({0, 0, 0});
        }
    }
    // A second entry into the main scene finds the tables loaded.
    if (config->inited) startLua();
}

void GameLoader::Start() {
    instance = engine::Ref<GameLoader>(this);
    engine::Application::setTargetFrameRate(30);
    // Either flag is enough to pause the background update; with both down, neither the marker nor
    // the update is touched.
    if (UrlManager::loadWithOutWIFI || QOR_AutoUpdateUtil::isUpdatingBg) {
        QOR_AutoUpdateUtil::isFirstEnterGameToPauseUpdateResource = true;
        QOR_UpdateResourceBackground::pauseToUpdate();
    }
}

void GameLoader::startLua() {
    // stepState calls loadLuaScript only while this is 0, so a value left from an earlier load
    // would skip loading on a second entry.
    LuaManager::instance().luaLoadedState = 0;
    loadState = eInitLua;
}

void GameLoader::FixedUpdate() {
    // Until the state is eFinished the asset loader is pumped ahead of the stage, also in the
    // waiting states that do nothing themselves.
    if (loadState != eFinished) LoadManager::getInstance().OnFrame();
    stepState();
}

void GameLoader::stepState() {
    // Each case returns after its own work, so a stage costs at least one fixed step. From
    // eParseRole to eFinished that is five steps, or 0.1 s at 0.02 s each, and the sixth is the
    // first to reach onGameRunning.
    switch (loadState) {
        case eInitLua: {
            auto& lua = LuaManager::instance();
            if (lua.luaLoadedState == 0) {
                engine::Log::info("LoaderState.eInitLua");
                lua.loadLuaScript();
            }
            lua.onDoingLua();
            return;
        }
        case eInitConf:
            // The per-table road of the store; the pack arrives through the asset loader.
            if (config && !config->inited) config->OnFrame();
            return;
        case eStartup:
            engine::Log::info("LoaderState.eStartup");
            MsgUtil::removeEventListener("configComplete");
            MsgUtil::removeEventListener("lua_init_done");
            // Startup needs the loaded tables. Until they are there the state stays eStartup and
            // this case runs again on the next step.
            if (!config || !config->inited) return;
            AppFacade::getInstance().startup();
            // Made once and kept if the stage runs again, so the world that Main holds is not
            // replaced.
            if (!_main) _main = std::make_unique<Main>();
            loadState = eLoadRole;
            return;
        case eLoadRole:
            // Set first: the answer may arrive during the call.
            loadState = eLoadingRole;
            LogicCenter::Instance().login(ServerConfig::userID(), ServerConfig::Token());
            return;
        case eCreateRole:
            // The state stays here until something else changes it, so hide is called on every
            // step meanwhile.
            if (auto* screen = LoadingScreen::getInstance()) screen->hide({});
            return;
        case eParseRole:
            // From here to eEnterScene _main is used without a null check; eStartup must have run
            // before any of these states is set.
            _main->parseRole();
            loadState = eBuildWorld;
            return;
        case eBuildWorld:
            _main->buildWorld();
            loadState = eInitWorld;
            return;
        case eInitWorld:
            if (auto* world = _main->gameWorld()) world->init();
            loadState = eInitPlayerData;
            return;
        case eInitPlayerData:
            loadState = eEnterScene;
            return;
        case eEnterScene:
            _main->enterScene();
            // Set after the call, so a sceneChanged raised inside enterScene finds the state
            // unfinished and onSceneChanged does not enter a second time.
            loadState = eFinished;
            return;
        case eFinished:
            onGameRunning();
            return;
        default:
            // eInit, eLoadingRole, eInitScript and values outside the table.
            return;
    }
}

void GameLoader::onGameRunning() {
    // Timers, effects and the heartbeat all wait for parseComplete, even when the state is already
    // eFinished.
    if (!_main || !_main->parseComplete) return;
    GlobalVar::frameStartTime = static_cast<float>(engine::Time::realtimeSinceStartup());
    double now = engine::Time::realtimeSinceStartup();
    QOR_FrameTimerManager::frameHandle();
    QOR_EffectManager::getInstance().playCollectedEffect();
    // lastHeartTime starts at -100, so the first running step stamps at once: at 12 s, 112 exceeds
    // 5. The next stamp falls due on the first step after 17 s.
    if (now - lastHeartTime > kHeartInterval) {
        lastHeartTime = now;
        // -1 means that no stamp is pending. An older pending stamp is kept, though the interval
        // restarts either way.
        if (GlobalVar::sendHeartTime == -1) GlobalVar::sendHeartTime = static_cast<float>(now);
    }
}

void GameLoader::preDestroy() {
    QOR_FrameTimerManager::getInstance("default")->dispose();
    QOR_FrameTimerManager::getTimer("default")->dispose();
    QOR_FrameTimerManager::getInstance("chat")->dispose();
    QOR_ContainerUtil::clearAll();
    QOR_FrameTimerManager::clear();
    // Frees the slot, so that onGameRunning can write a stamp again.
    GlobalVar::sendHeartTime = -1;
}

void GameLoader::onMsg(const std::any& obj) {
    std::string text;
    // The pointer form of any_cast gives null on another type instead of throwing. Such a value, a
    // plain char pointer included, adds just the comma: "105030" becomes "105030a," after the
    // string "a" and "105030a,," after a number.
    if (const auto* value = std::any_cast<std::string>(&obj)) text = *value;
    lbl += text + ",";
}

void GameLoader::onConnectionError(const std::any&) {
    // eInit has no stage, so loading stops here and only the asset loader is still pumped.
    loadState = eInit;
    QOR_ConnectionManager::errorAlert(QOR_Language::getValue(10003), true);
    MsgUtil::removeEventListener("connectError");
    preDestroy();
}

void GameLoader::onConnectionLost(const std::any&) {
    engine::Log::info("onConnectionLost");
    LuaManager::instance().playLua({}, "ActorFunc.LostConnection");
}

void GameLoader::onConfigComplete(const std::any&) {
    startLua();
}

void GameLoader::onLuaComplete(const std::any&) {
    auto* state = LuaManager::instance().State();
    // The wrappers are registered before the state moves on, so the startup stage runs after them.
    // Without a script state, null is passed on.
    ScriptManager::Instance().RegisterLuaWrap(state ? state->native() : nullptr);
    loadState = eStartup;
}

void GameLoader::onLoadRoleFinised(const std::any&) {
    // Written whatever the current state is. It may come while login() is still running, which is
    // why eLoadRole sets eLoadingRole beforehand.
    loadState = eParseRole;
}

void GameLoader::onSceneChanged(const std::any&) {
    // During loading the eEnterScene stage makes this call itself, so only later scene changes are
    // handled here.
    if (loadState == eFinished && _main) _main->enterScene();
}
