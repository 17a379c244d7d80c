/*
 * Follows a lost connection from errorAlert through the dialog and the timed attempts to a new
 * login or a restored connection. GlobalVar::mapEnter chooses the road: at 0 the new login is
 * offered at once, at 1 attempts run for fifteen seconds first. The fixture supplies dialog
 * templates, a login scene and a server address, and play advances game time together with the
 * frame timers. Attempts run on a real socket thread, so some tests wait in real time while the
 * game clock stands still. Much of the state is global, which is why TearDown clears it.
 */
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/GlobalVar.h"
#include "core/MsgUtil.h"
#include "core/QOR_FrameTimerManager.h"
#include "data/QOR_Language.h"
#include "data/TextMgr.h"
#include "engine/platform/Application.h"
#include "engine/scene/SceneManager.h"
#include "entities/RolePlayer.h"
#include "entities/core/ThingUtil.h"
#include "entities/records/RoleData.h"
#include "net/GameConnection.h"
#include "net/QOR_ConnectionManager.h"
#include "net/TestGateway.h"
#include "resources/ServerConfig.h"
#include "support/LogCapture.h"
#include "ui/ConnectingView.h"
#include "ui/TipDialog.h"
#include "ui/UiPackageFixture.h"

namespace {

// Returns null while no dialog object is in the scene. The dialog is loaded through the bundle
// loader, so callers first need dialogText, which pumps it.
TipDialog* openDialog() {
    auto* object = engine::GameObject::find("UIRoot/TipDialog");
    return object ? object->getComponent<TipDialog>() : nullptr;
}

}  // namespace

// A lost connection over the real message box, the frame timers of the main scene and a
// login scene in the package; the game time runs on the manual clock.
class ConnectionManagerTest : public UiPackageTest {
  protected:
    void SetUp() override {
        UiPackageTest::SetUp();
        templateBundle(TipDialog::kBundle, TipDialog::kAsset,
                       R"({"name": "vexacommontipspanel", "components": [
                           {"class": "RectTransform"}, {"class": "Canvas"}]})");
        templateBundle(ConnectingView::kBundle, ConnectingView::kAsset,
                       R"({"name": "connectingview", "components": [{"class": "RectTransform"}]})");
        write(temp / "pkg/scenes/GameLogin.json", bytesOf(R"({"objects": []})"));
        // With no network reachable, errorAlert would ask the player first instead of starting the
        // attempts, so the tests begin with a reachable one.
        engine::Application::setNetworkReachability(
            engine::NetworkReachability::ViaLocalAreaNetwork);
        // Nothing listens there: every attempt is refused by the system.
        ServerConfig::single_server("127.0.0.1");
        ServerConfig::single_port(1);
        MsgUtil::addEventListener(
            "Socket_Dis", MsgUtil::funcDelegate::withKey(engine::DelegateKey::named(this, "dis"),
                                                         [this](const std::any&) { ++socketDis; }));
    }
    // A mapEnter left at 1 would send the next test's loss into the reconnection instead of the
    // login offer. The Socket_Dis listener captures this fixture, so MsgUtil has to be reset
    // before the fixture is gone.
    void TearDown() override {
        TipDialog::destory();
        ConnectingView::destory();
        QOR_ConnectionManager::stopReconnect();
        QOR_ConnectionManager::reset();
        ThingUtil::reset();
        GlobalVar::roleId = 0;
        GlobalVar::mapEnter = 0;
        GlobalVar::showBackBtn = false;
        GameConnection::reset();
        MsgUtil::reset();
        UiPackageTest::TearDown();
    }
    // Game time passes in fixed steps of 0.02 s, each one tick of the frame timers.
    void play(double seconds) {
        // Adding a half rounds to the nearest tick. 6.7 - 5.5 is 1.2 s or 60 ticks, and a quotient
        // just under 60 would otherwise lose one.
        for (int i = 0; i < static_cast<int>(seconds / 0.02 + 0.5); ++i) {
            frame(0.02);
            QOR_FrameTimerManager::frameHandle();
        }
    }
    // Lets the dialog finish loading and runs a frame of zero length, so reading the text does not
    // use up reconnection time. An empty string means that no dialog is open.
    std::string dialogText() {
        pumpLoader();
        frame(0);
        TipDialog* dialog = openDialog();
        return dialog ? dialog->dialogTip : std::string();
    }
    static std::string reconnecting(int secondsLeft) {
        return QOR_Language::getValue(107496) + "(" + std::to_string(secondsLeft) + ")";
    }

    int socketDis = 0;
};

TEST_F(ConnectionManagerTest, BeforeAMapTheNewLoginIsOfferedAtOnceAndReturnsToTheLoginScene) {
    QOR_ConnectionManager::errorAlert("gone", false);
    EXPECT_EQ(socketDis, 1);
    EXPECT_EQ(GlobalVar::reconnect, 0);
    EXPECT_EQ(dialogText(), "gone");
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_EQ(openDialog()->btnLabel1, std::optional(QOR_Language::getValue(10002)));

    // Created only now, so it captures just what the button press and the following frame log.
    LogCapture log;
    openDialog()->btnCallBack1();
    frame();
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "断线加载包内的gamelogin"),
              log.lines.end());
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "GameLogin");
}

TEST_F(ConnectionManagerTest, InsideAMapAttemptsFollowTheTimelineAndGiveUpAfterFifteenSeconds) {
    GlobalVar::mapEnter = 1;
    QOR_ConnectionManager::errorAlert("lost it", false);
    EXPECT_EQ(GlobalVar::reconnect, 1);
    EXPECT_EQ(socketDis, 0);
    EXPECT_EQ(dialogText(), QOR_Language::getValue(107496));

    // Later reports of the same loss are ignored while it reconnects.
    QOR_ConnectionManager::errorAlert("again", false);
    EXPECT_EQ(QOR_ConnectionManager::tempMsg, "lost it");

    struct Mark {
        double until;
        int attempts;
        int secondsLeft;
    };
    // Each attempt waits for the next step of the timer, so the later ones drift a little.
    const Mark marks[] = {{1.5, 0, 14}, {2.5, 1, 13}, {5.5, 1, 10},
                          {6.7, 2, 9},  {10.6, 3, 5}, {14.6, 4, 1}};
    double played = 0;
    for (const auto& mark : marks) {
        play(mark.until - played);
        played = mark.until;
        SCOPED_TRACE(mark.until);
        EXPECT_EQ(QOR_ConnectionManager::connectTime, mark.attempts);
        EXPECT_EQ(dialogText(), reconnecting(mark.secondsLeft));
    }
    // Passes the fifteen-second limit. Giving up clears mapEnter, raises Socket_Dis and brings
    // back the message of the original loss, without a fifth attempt.
    play(1.0);
    EXPECT_EQ(GlobalVar::reconnect, 0);
    EXPECT_EQ(GlobalVar::mapEnter, 0);
    EXPECT_EQ(socketDis, 1);
    EXPECT_EQ(dialogText(), "lost it");
    EXPECT_EQ(QOR_ConnectionManager::connectTime, 4);
}

// Left running, the attempt would hold the new login's connect back until it timed out.
TEST_F(ConnectionManagerTest, AReconnectionGivenUpAbandonsTheAttemptThatGotNoAnswer) {
    nettest::TestGateway gateway;
    ASSERT_TRUE(gateway.holdConnects());
    ServerConfig::single_port(gateway.port());
    GlobalVar::mapEnter = 1;
    QOR_ConnectionManager::errorAlert("lost", false);
    play(2.5);
    const auto& context = GameConnection::Instance().context();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Game time triggers the attempt, but the socket thread reaches eConnecting in real time, so
    // this wait uses the steady clock and stops after 20 seconds at the latest.
    while (context.Status() != ConnectionStatus::eConnecting &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(context.Status(), ConnectionStatus::eConnecting);
    // 2.5 s and 13 s make 15.5 s, just past the limit. The held attempt must be dropped at that
    // point and not left in eConnecting.
    play(13);
    EXPECT_EQ(GlobalVar::reconnect, 0);
    EXPECT_EQ(dialogText(), "lost");
    EXPECT_EQ(context.Status(), ConnectionStatus::eDisconnected);
}

TEST_F(ConnectionManagerTest, TheReconnectionSetsTheHeroOnFoot) {
    auto record = std::make_shared<RoleData>();
    record->roleId = 42;
    record->mountsData = 500;
    GlobalVar::roleId = 42;
    auto hero = std::make_shared<RolePlayer>();
    hero->data(record);
    ThingUtil::instance().add(hero);
    GlobalVar::mapEnter = 1;
    QOR_ConnectionManager::errorAlert("lost", false);
    // The mount is cleared as soon as the loss is reported, before any attempt has run, and the
    // hero stays registered as the same object.
    EXPECT_EQ(record->mountsData, 0);
    EXPECT_EQ(ThingUtil::instance().getThingById(42), hero);
}

TEST_F(ConnectionManagerTest, AnAccountTakenOverOrARefusedAttemptEndsTheReconnectionAtOnce) {
    GlobalVar::mapEnter = 1;
    QOR_ConnectionManager::errorAlert("lost", false);
    play(0.5);
    // Raised in the middle of the reconnection; the timer has to notice it within the next ten
    // ticks, clear it and show the message about the account being online elsewhere.
    GlobalVar::showBackBtn = true;
    play(0.2);
    EXPECT_EQ(GlobalVar::reconnect, 0);
    EXPECT_FALSE(GlobalVar::showBackBtn);
    EXPECT_EQ(dialogText(), TextMgr::getUITranslation("你的账号在别处上线"));

    TipDialog::destory();
    // Set again because the end of a reconnection clears it; at 0 the second loss would skip the
    // attempts.
    GlobalVar::mapEnter = 1;
    QOR_ConnectionManager::errorAlert("lost", false);
    play(2.2);
    // Passing true ends the reconnection at once, whereas the repeated report with false in the
    // timeline test is ignored. One attempt was made by 2.2 s, and five more seconds must not add
    // another.
    QOR_ConnectionManager::errorAlert(QOR_Language::getValue(10003), true);
    EXPECT_EQ(GlobalVar::reconnect, 0);
    EXPECT_EQ(dialogText(), QOR_Language::getValue(10003));
    play(5);
    EXPECT_EQ(QOR_ConnectionManager::connectTime, 1);
}

TEST_F(ConnectionManagerTest, WithoutNetworkThePlayerStartsTheReconnection) {
    engine::Application::setNetworkReachability(engine::NetworkReachability::NotReachable);
    GlobalVar::mapEnter = 1;
    QOR_ConnectionManager::errorAlert("lost", false);
    EXPECT_EQ(GlobalVar::reconnect, 0);
    EXPECT_EQ(dialogText(), TextMgr::getUITranslation("当前无法连接到网络,请连接网络后重试"));
    // The network is still unreachable here, so pressing the button starts the reconnection
    // without that check holding it back.
    openDialog()->btnCallBack1();
    EXPECT_EQ(GlobalVar::reconnect, 1);
}

TEST_F(ConnectionManagerTest, AConnectionBackEndsTheReconnectionAndItsKeyBlockLogsInAgain) {
    GlobalVar::mapEnter = 1;
    QOR_ConnectionManager::errorAlert("lost", false);
    std::vector<std::string> scripts;
    // Keeps the first argument of each script call, or an empty text if there is none, so the
    // login request can be counted by name.
    MsgUtil::setScriptCall([&](std::string_view, const engine::Value::Array& values) {
        scripts.push_back(values.empty() ? "" : values[0].asText());
    });
    ServerConfig::userID("u1");
    MsgUtil::callFunc("reConnection");
    EXPECT_EQ(GlobalVar::reconnect, 0);
    pumpLoader();
    frame(0);
    EXPECT_TRUE(ConnectingView::IsOpen());
    EXPECT_FALSE(TipDialog::IsOpen());
    MsgUtil::callFunc("reConnectInitKey");
    MsgUtil::callFunc("reConnectInitKey");  // heard once
    EXPECT_EQ(std::count(scripts.begin(), scripts.end(), "START_LOGIN"), 1);
}

TEST_F(ConnectionManagerTest, LoggingOutReturnsToTheLoginSceneAndJoinsTheSocketThread) {
    nettest::TestGateway gateway;
    GameConnection::Instance().Connect("127.0.0.1", gateway.port());
    ASSERT_TRUE(gateway.accept());
    QOR_ConnectionManager::loginOut();
    // Checked directly after loginOut, without a wait, so the connection must be down by the time
    // it returns. The login scene becomes active only with the next frame.
    EXPECT_EQ(GameConnection::Instance().context().Status(), ConnectionStatus::eDisconnected);
    EXPECT_TRUE(gateway.waitClientClosed());
    frame();
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "GameLogin");
}
