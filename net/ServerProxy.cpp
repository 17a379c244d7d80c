/*
 * Carries the login scene from start-up to the main scene. Awake reads the configuration and
 * initialises the SDK; Start subscribes to the login events and then enables the start panel's
 * stub. After that events drive it: complete user info opens the game connection, and the
 * connection key leads on to the main scene, loaded from the package or from a bundle. The two
 * download handlers stand apart from this chain and swap the server list for the role panel.
 */
#include "net/ServerProxy.h"

#include "core/MsgUtil.h"
#include "core/QOR_FrameTimer.h"
#include "core/QOR_FrameTimerManager.h"
#include "core/QOR_TimerFrame.h"
#include "core/RemoteLogSender.h"
#include "data/TextMgr.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "interp/host/ScriptManager.h"
#include "net/GameConnection.h"
#include "resources/GameConfigParams.h"
#include "resources/LoadManager.h"
#include "resources/QOR_UpdateResourceBackground.h"
#include "resources/ServerConfig.h"
#include "resources/UrlManager.h"
#include "sdk/SDKInterface.h"
#include "ui/ConnectingView.h"

using engine::Log;

namespace {

const engine::ComponentRegistration<ServerProxy> registration(engine::ComponentModule::MainGame,
                                                              "ServerProxy");

// The names Start subscribes to. OnDestroy unsubscribes through this table, so a name added in
// Start must be added here too, or a handler bound to a destroyed object stays registered.
constexpr const char* kEvents[] = {"userInfoComplete", "connectionInitKey", "connectError",
                                   "connectionLost"};

// Runs when the bundle request completes; the scene can't be loaded by name before that, since
// this path is taken when the package lacks it.
void onMainBundle(LoadRequest&, const std::any&) {
    Log::info("读取ab的main");
    engine::SceneManager::loadScene(ServerProxy::kMainScene);
}

void onMainBundleFailed(LoadRequest& request) {
    Log::error("主场景加载失败:" + request.url());
}

}  // namespace

void ServerProxy::readLaunchConfiguration() {
    // A configuration that is already present wins; the packaged text is read just when there is
    // none.
    if (GameConfigParams::getString().empty()) {
        if (auto text = engine::Application::builtInText(GameConfigParams::kPackageConfig))
            GameConfigParams::readFromText(*text);
    }
    if (auto version = engine::Application::builtInText("version")) {
        // Keeps the first line without its line ending; with no line break, find_first_of gives
        // npos and substr takes the whole text.
        std::string line = version->substr(0, version->find_first_of("\r\n"));
        if (auto dot = line.rfind('.'); dot != std::string::npos) {
            GameConfigParams::setParam("resversion", line.substr(dot + 1));
            GameConfigParams::setParam("packversion", line.substr(0, dot));
        }
    }
    // Read after the package configuration has been applied, so a value given there takes effect.
    std::string openlog = GameConfigParams::getParam("openlog");
    RemoteLogSender::applyOpenLog(openlog);
    Log::info("LogSetting:" + openlog);
    RemoteLogSender::updateURL();
}

void ServerProxy::Awake() {
    _isReturnLogin = false;
    if (auto* hidden = engine::GameObject::find("wuxiao (5)")) hidden->setActive(false);
    readLaunchConfiguration();
    // Scene texts are checked for translation in every language but "cn", one root object at a
    // time.
    if (TextMgr::g_curLan != "cn") {
        for (const auto& root : engine::SceneManager::activeScene().roots())
            TextMgr::checkAddTranslate(root.get());
    }
    SDKInterface::Init();
}

void ServerProxy::Start() {
    auto listen = [this](const char* name, void (ServerProxy::*handler)(const std::any&)) {
        MsgUtil::addEventListener(name, MsgUtil::funcDelegate::bind(this, handler));
    };
    listen("userInfoComplete", &ServerProxy::onUserInfoComplete);
    listen("connectionInitKey", &ServerProxy::onConnectionKeyInited);
    listen("connectError", &ServerProxy::onConnectFailure);
    listen("connectionLost", &ServerProxy::onConnectFailure);
    // Comes after the subscriptions, so an event raised once the stub is enabled already finds its
    // handler.
    if (engine::GameObject* start = getStartPanel()) {
        if (auto* stub = start->getComponent("GameStartPanelDll")) stub->setEnabled(true);
    }
}

void ServerProxy::OnDestroy() {
    for (const char* name : kEvents) MsgUtil::removeEventListener(name);
    QOR_FrameTimerManager::getInstance("default")->dispose();
    QOR_FrameTimerManager::getTimer("default")->dispose();
    QOR_FrameTimerManager::clear();
    _isReturnLogin = false;
}

// The flag, not the pointer, marks the lookup as done, so a panel that wasn't found is not
// searched for again and later calls return null.
engine::GameObject* ServerProxy::getStartPanel() {
    if (!startPanelLookedUp) {
        startPanelLookedUp = true;
        tStartPanel = engine::GameObject::find("StartPanel");
    }
    return tStartPanel.get();
}

void ServerProxy::onUserInfoComplete(const std::any&) {
    Log::info("连接服务器:" + ServerConfig::single_server() + ":" +
              std::to_string(ServerConfig::single_port()));
    // The address comes from ServerConfig, not from the event's argument, so it must be set before
    // "userInfoComplete" is raised.
    GameConnection::Instance().Connect(ServerConfig::single_server(), ServerConfig::single_port());
}

void ServerProxy::onConnectionKeyInited(const std::any&) {
    enterNext();
}

// The script hook runs before either way of loading. A packaged scene loads at once; otherwise the
// bundle is requested and onMainBundle finishes the change of scene.
void ServerProxy::enterNext() {
    ScriptManager::Instance().HackGameEventFunction("OnEnterMain");
    if (engine::SceneManager::isSceneInPackage(kMainScene)) {
        Log::info("加载包内的main");
        engine::SceneManager::loadScene(kMainScene);
        return;
    }
    LoadManager::getInstance().LoadSceneBundle(
        kMainBundle, LoadRequest::DownCompleteDelegate(&onMainBundle), {},
        LoadRequest::ErrorDelegate(&onMainBundleFailed), {}, 2, 5, false);
}

// Serves both a failed connect and a lost connection.
void ServerProxy::onConnectFailure(const std::any&) {
    ConnectingView::Hide();
}

void ServerProxy::onConfirmDoload() {
    // Set before onConfirm, so whatever that call starts already sees the flag.
    UrlManager::loadWithOutWIFI = true;
    QOR_UpdateResourceBackground::onConfirm();
    if (auto* panel = serverlistPanel.get()) panel->setActive(false);
    if (auto* panel = rolePanel.get()) panel->setActive(true);
}

// Declining still moves on to the role panel; the difference from confirming is the cleared flag
// and no call to onConfirm.
void ServerProxy::onCancelDownload() {
    UrlManager::loadWithOutWIFI = false;
    if (auto* panel = serverlistPanel.get()) panel->setActive(false);
    if (auto* panel = rolePanel.get()) panel->setActive(true);
}
