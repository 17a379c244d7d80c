/*
 * Decides what happens after a lost connection: a timed series of reconnect attempts, or a return
 * to the login scene. errorAlert makes the choice from the GlobalVar flags; startReconnect sets up
 * the timer and listeners, and onReconnecting then makes the attempts and watches the time limit.
 * On success onReConnected stops the timer and onConnectionKeyInited logs in again. On failure
 * offerNewLogin clears the session and shows a dialog whose button runs reLogin. The flags, the
 * timer and the listeners belong together, so stopReconnect must run whenever an attempt series
 * ends.
 */
#include "net/QOR_ConnectionManager.h"

#include "combat/HookControl.h"
#include "core/AppFacade.h"
#include "core/GameLoader.h"
#include "core/GlobalVar.h"
#include "core/LuaManager.h"
#include "core/MsgUtil.h"
#include "core/QOR_ContainerUtil.h"
#include "core/QOR_FrameTimer.h"
#include "core/QOR_FrameTimerManager.h"
#include "core/QOR_TimerFrame.h"
#include "data/QOR_Language.h"
#include "data/TextMgr.h"
#include "engine/core/Log.h"
#include "engine/motion/Tweens.h"
#include "engine/platform/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "entities/PlayerData.h"
#include "entities/RolePlayer.h"
#include "entities/core/ThingUtil.h"
#include "interp/host/ScriptManager.h"
#include "net/GameConnection.h"
#include "net/LuaRpc.h"
#include "net/NetworkManager.h"
#include "resources/LoadManager.h"
#include "resources/QOR_PoolManager.h"
#include "resources/ServerConfig.h"
#include "ui/ConnectingView.h"
#include "ui/QOR_TweenUtil.h"
#include "ui/TipDialog.h"
#include "world/AudioManager.h"
#include "world/GameWorld.h"
#include "world/LogicCenter.h"
#include "world/QOR_MapJumpingUtil.h"
#include "world/ScenesEffectManager.h"

using engine::Log;

namespace {

// One delegate for each listener, so that repeated starts never register twice.
const MsgUtil::funcDelegate& reConnectedListener() {
    static const auto listener = MsgUtil::funcDelegate(&QOR_ConnectionManager::onReConnected);
    return listener;
}

const MsgUtil::funcDelegate& keyInitedListener() {
    static const auto listener =
        MsgUtil::funcDelegate(&QOR_ConnectionManager::onConnectionKeyInited);
    return listener;
}

// Adding and removing the timer step use this same delegate, so a removal finds what was added.
const QOR_FrameTimer::OnTick0& reconnectStep() {
    static const auto step = QOR_FrameTimer::OnTick0(&QOR_ConnectionManager::onReconnecting);
    return step;
}

void disposeTimers() {
    QOR_FrameTimerManager::getInstance("default")->dispose();
    QOR_FrameTimerManager::getTimer("default")->dispose();
    QOR_FrameTimerManager::getTimer("audioManager")->dispose();
    QOR_FrameTimerManager::clear();
}

void onLoginBundle(LoadRequest&, const std::any&) {
    Log::info("断线加载ab的gamelogin");
    engine::SceneManager::loadScene(QOR_ConnectionManager::kLoginScene);
}

// A failed load is only logged; the current scene stays.
void onLoginBundleFailed(LoadRequest& request) {
    Log::error("登录场景加载失败:" + request.url());
}

}  // namespace

void QOR_ConnectionManager::errorAlert(const std::string& msg, bool mustShow) {
    Log::info("提示网络错误" + msg);
    // While a reconnect is running, further losses are expected from its own attempts and must not
    // restart it or end it. mustShow bypasses this test and the next, and goes straight to the new
    // login.
    if (GlobalVar::reconnect == 1 && !mustShow) return;
    if (GlobalVar::mapEnter == 1 && !mustShow) {
        // Kept so that onReconnecting can show the original reason if the attempts run out.
        tempMsg = msg;
        // With a network present the attempts start at once; otherwise the player is asked to
        // restore it, and the button starts them.
        if (engine::Application::networkReachability() !=
            engine::NetworkReachability::NotReachable) {
            startReconnect();
            return;
        }
        TipDialog::Show(TextMgr::getUITranslation("当前无法连接到网络,请连接网络后重试"),
                        VoidCallback(&QOR_ConnectionManager::confirmReConnect), {},
                        QOR_Language::getValue(10002), std::nullopt, 1, 0);
        return;
    }
    offerNewLogin(msg);
}

void QOR_ConnectionManager::abandonSession(const std::string& msg) {
    // The connection is dropped first, so that an attempt still under way does not complete behind
    // the login dialog.
    abandonAttempt();
    offerNewLogin(msg);
}

void QOR_ConnectionManager::offerNewLogin(const std::string& msg) {
    GlobalVar::mapEnter = 0;
    // Must come before tearDown, which removes all event listeners and would leave nobody to
    // receive it.
    MsgUtil::callFunc("Socket_Dis");
    // stopReconnect calls TipDialog::destory, so it has to run before the new dialog is shown.
    stopReconnect();
    Log::info(msg);
    if (!TipDialog::IsOpen()) {
        TipDialog::Show(msg, VoidCallback(&QOR_ConnectionManager::reLogin), {},
                        QOR_Language::getValue(10002), std::nullopt, 1, 0);
    }
    tearDown();
    QOR_PoolManager::ClearGoPool();
    ScenesEffectManager::instance().Clear();
    if (LuaManager::instance().luaLoadedState <= 6) Log::error("还没初始化完成lua就断线了？" + msg);
    LuaManager::instance().playLua("core", "clearLua", {});
    stopTweens();
}

void QOR_ConnectionManager::stopTweens() {
    QOR_TweenUtil::dispose();
    engine::Tweens::killAll(false);
}

// Runs when the new login is offered and again in reLogin, so its steps have to bear repetition.
void QOR_ConnectionManager::tearDown() {
    disposeTimers();
    QOR_MapJumpingUtil::getInstance().dispose();
    QOR_ContainerUtil::clearAll();
    PlayerData::getInstance().clearData();
    MsgUtil::removeAllEventListener();
}

void QOR_ConnectionManager::confirmReConnect() {
    startReconnect();
}

void QOR_ConnectionManager::startReconnect() {
    HookControl::Instance().Stop();
    HookControl::Instance().resetControlTime(-1);
    AppFacade::getInstance().sendNotification("PLAYER_STOP");
    ThingUtil::instance().removeAll();
    // From here on errorAlert ignores losses unless mustShow is set.
    GlobalVar::reconnect = 1;
    if (auto hero = std::dynamic_pointer_cast<RolePlayer>(
            ThingUtil::instance().getThingById(GlobalVar::roleId))) {
        hero->SetMountId(0);
    }
    auto timer = QOR_FrameTimerManager::getInstance("default");
    // Removing the step first keeps a second start from leaving two of them on the timer.
    timer->remove(reconnectStep());
    double now = engine::Time::time();
    startConnectTime = now;
    // The first attempt waits 2 seconds from now, and onReconnecting spaces the later ones by at
    // least 4.
    canConnectTime = now + 2;
    connectTime = 0;
    timer->add(kTimerName, 5, 0, reconnectStep());
    MsgUtil::addEventListener("reConnection", reConnectedListener());
    MsgUtil::addEventListener("reConnectInitKey", keyInitedListener());
    TipDialog::Show(QOR_Language::getValue(107496), {}, {}, std::nullopt, std::nullopt, 1, 0);
}

void QOR_ConnectionManager::showCountdown() {
    // Elapsed time is cut to whole seconds, so after 3.7 seconds the countdown shows RECONNECTTIME
    // minus 3.
    auto elapsed = static_cast<std::int32_t>(engine::Time::time() - startConnectTime);
    TipDialog::Show(
        QOR_Language::getValue(107496) + "(" + std::to_string(RECONNECTTIME - elapsed) + ")", {},
        {}, std::nullopt, std::nullopt, 1, 0);
}

void QOR_ConnectionManager::onReconnecting() {
    showCountdown();
    double now = engine::Time::time();
    // connectTime counts from 0 and is tested before it is raised, so at most six attempts are
    // made, at the earliest 2, 6, 10, 14, 18 and 22 seconds after the start. The time limit below
    // may end the series sooner.
    if (now >= canConnectTime && connectTime <= 5 && !GlobalVar::showBackBtn) {
        Log::info("再次重连");
        ++connectTime;
        canConnectTime = now + 4;
        Log::info("连接服务器:" + ServerConfig::single_server() + ":" +
                  std::to_string(ServerConfig::single_port()));
        GameConnection::Instance().Connect(ServerConfig::single_server(),
                                           ServerConfig::single_port());
    }
    // Using up the attempts does not end the wait: the last one has until the time limit to
    // succeed. showBackBtn ends it at once.
    if (now <= startConnectTime + RECONNECTTIME && !GlobalVar::showBackBtn) return;
    // This clears reconnect, and mapEnter is cleared below. With both at 0, errorAlert passes its
    // two early branches and offers a new login; otherwise it would stay silent or start
    // reconnecting again.
    stopReconnect();
    abandonAttempt();
    GlobalVar::mapEnter = 0;
    Log::info("重连超次数");
    if (GlobalVar::showBackBtn) tempMsg = TextMgr::getUITranslation("你的账号在别处上线");
    GlobalVar::showBackBtn = false;
    errorAlert(tempMsg, false);
}

void QOR_ConnectionManager::abandonAttempt() {
    GameConnection& connection = GameConnection::Instance();
    // Nothing is sent to a connection that is already down.
    if (connection.context().Status() != ConnectionStatus::eDisconnected)
        connection.Disconnect(true);
}

void QOR_ConnectionManager::stopReconnect() {
    TipDialog::destory();
    GlobalVar::reconnect = 0;
    QOR_FrameTimerManager::getInstance("default")->remove(reconnectStep());
    // The "reConnectInitKey" listener stays, because onReConnected calls this before the key
    // arrives and the login still depends on it.
    MsgUtil::removeEventListener("reConnection");
}

// Reached by "reConnection" when the link is up. The login has to wait for the InitKey event, so
// only the progress view is shown here.
void QOR_ConnectionManager::onReConnected(const std::any&) {
    Log::info("重新连上了服务端");
    stopReconnect();
    ConnectingView::Show(TextMgr::getUITranslation("同步服务端数据...."), 0);
}

void QOR_ConnectionManager::onConnectionKeyInited(const std::any&) {
    // The listener removes itself, so a later key event does not log in a second time.
    MsgUtil::removeEventListener("reConnectInitKey");
    if (GameLoader* loader = GameLoader::Instance())
        loader->LoadState(static_cast<std::int32_t>(LoaderState::eLoadingRole));
    ConnectingView::Show(TextMgr::getUITranslation("同步服务端数据....") + ".", 0);
    LogicCenter::Instance().login(ServerConfig::userID(), ServerConfig::Token());
}

// Discards what is left of the session and opens the login scene. The queued events go before
// dispatch is turned back on, and the world goes before the object pools are cleared.
void QOR_ConnectionManager::reLogin() {
    GlobalVar::mapEnter = 0;
    GlobalVar::jumping = false;
    // A scene entry left unfinished must not hold the next login's messages back, and what the
    // old session left queued belongs to no one now.
    GlobalVar::isMapLoading = false;
    NetworkManager::discardEvents();
    NetworkManager::DisableDispatch(false);
    tearDown();
    if (LuaRpc::IsInitCltLogicLuaRpc()) LuaRpc::CltLogicLuaRpc().Dispose();
    LuaManager::instance().dispose();
    QOR_MapJumpingUtil::getInstance().dispose();
    stopTweens();
    AudioManager::dispose();
    stopReconnect();
    // The world may already be gone, for instance when the login is repeated before a map was
    // entered.
    if (GameWorld* world = GlobalVar::gameWorld.get()) {
        world->destroy();
        engine::Object::destroy(world->gameObject());
    }
    GlobalVar::gameWorld = nullptr;
    QOR_PoolManager::ClearGoPool();
    ScenesEffectManager::instance().Clear();
    ScriptManager::Instance().HackGameEventFunction("OnRelogin");
    // A scene shipped in the package loads directly; otherwise its bundle is fetched first and
    // onLoginBundle opens the scene.
    if (engine::SceneManager::isSceneInPackage(kLoginScene)) {
        Log::info("断线加载包内的gamelogin");
        engine::SceneManager::loadScene(kLoginScene);
        return;
    }
    LoadManager::getInstance().LoadSceneBundle(
        kLoginBundle, LoadRequest::DownCompleteDelegate(&onLoginBundle), {},
        LoadRequest::ErrorDelegate(&onLoginBundleFailed), {}, 2, 5, false);
}

void QOR_ConnectionManager::loginOut() {
    reLogin();
    // Unlike reLogin alone, logging out also ends the connection's thread: Stop asks for it and
    // Wait then blocks until it has finished.
    GameConnection::Instance().Stop();
    GameConnection::Instance().Wait();
}

// Clears only the attempt bookkeeping; the timer, the listeners and the GlobalVar flags are left
// as they are.
void QOR_ConnectionManager::reset() {
    canConnectTime = 0;
    connectTime = 0;
    startConnectTime = 0;
    tempMsg.clear();
}
