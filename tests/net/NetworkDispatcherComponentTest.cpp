/*
 * Drives the network dispatcher component through whole engine frames and checks what reaches the
 * event bus, the log and the socket. The tests post events or connect to a local gateway, then run
 * frames on a manual clock; only the last one drains the queue by hand. Engine singletons and
 * GlobalVar flags are shared between tests, so the fixture resets them on both sides of each one.
 */
#include <gtest/gtest.h>

#include "NetFixture.h"
#include "TestGateway.h"
#include "core/GlobalVar.h"
#include "data/QOR_Language.h"
#include "engine/platform/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MainLoop.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "net/NetworkDispatcherComponent.h"
#include "net/QOR_ConnectionManager.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <fstream>

namespace {

class NetworkDispatcherComponentTest : public nettest::NetFixture {
  protected:
    void SetUp() override {
        NetFixture::SetUp();
        engine::MainLoop::reset();
        engine::SceneManager::reset();
        engine::Time::useManualClock();
        engine::Time::reset();
        GlobalVar::isAppQuitting = false;
    }
    void TearDown() override {
        engine::MainLoop::reset();
        engine::SceneManager::reset();
        engine::Application::reset();
        GlobalVar::isAppQuitting = false;
        NetFixture::TearDown();
    }
    // Moves the manual clock by a thirtieth of a second before the frame runs, so the frame
    // already sees the new time.
    static void frame() {
        engine::Time::advanceManualClock(1.0 / 30);
        engine::MainLoop::runFrame();
    }
    static NetworkDispatcherComponent* make(const char* name) {
        engine::GameObject* object = engine::GameObject::create(name);
        engine::SceneManager::dontDestroyOnLoad(object);
        return object->addComponent<NetworkDispatcherComponent>();
    }
};

TEST_F(NetworkDispatcherComponentTest, OneDrainsEachFrameAndASecondRemovesItself) {
    NetworkDispatcherComponent* first = make("DontDestroyObject");
    make("Another");
    frame();
    EXPECT_EQ(NetworkDispatcherComponent::instance.get(), first);
    NetworkManager::AddNetEvent(GameConnection::Instance().GetConnId(), NetworkEvent::Connected,
                                Gate2CltProtocol::eRawPacket, {});
    // The test itself does not call processEvents, so the two bus events can only come from the
    // component draining the queue during this frame.
    frame();
    EXPECT_EQ(events, (std::vector<std::string>{"loginConnection", "reConnection"}));
}

TEST_F(NetworkDispatcherComponentTest, QuitStopsAndJoinsTheSocketThread) {
    make("DontDestroyObject");
    frame();
    nettest::TestGateway gateway;
    GameConnection::Instance().Connect("127.0.0.1", gateway.port());
    ASSERT_TRUE(gateway.accept());
    ASSERT_TRUE(waitEvent("loginConnection"));
    engine::MainLoop::shutdown();
    // Checked straight after shutdown returns, without waiting: by then the quit flag is set and
    // the connection is already down.
    EXPECT_TRUE(GlobalVar::isAppQuitting);
    EXPECT_EQ(GameConnection::Instance().context().Status(), ConnectionStatus::eDisconnected);
    EXPECT_TRUE(gateway.waitClientClosed());
    engine::Log::deliverPending();
    EXPECT_TRUE(logged("application is quitting"));
}

TEST_F(NetworkDispatcherComponentTest, ALossInTheMainSceneAlsoAlertsTheReconnectionService) {
    testsupport::TempFolder package;
    std::filesystem::create_directories(package / "scenes");
    std::ofstream(package / "scenes" / "main.json") << R"({"objects": []})";
    engine::Application::setPackageFolder(package.path());
    ASSERT_TRUE(engine::SceneManager::loadScene("main"));
    // Inside a map the reconnection service keeps the message for its retries.
    struct Restore {
        // Runs however the test body is left. TearDown of this class does not touch mapEnter or
        // reconnect, so leftovers here would change how a later loss is handled.
        ~Restore() {
            GlobalVar::mapEnter = 0;
            GlobalVar::reconnect = 0;
            QOR_ConnectionManager::reset();
        }
    } restore;
    GlobalVar::mapEnter = 1;
    NetworkManager::AddNetEvent(GameConnection::Instance().GetConnId(), NetworkEvent::Disconnect,
                                Gate2CltProtocol::eRawPacket, {});
    NetworkManager::processEvents();
    EXPECT_EQ(events, (std::vector<std::string>{"connectionLost"}));
    EXPECT_TRUE(logged("连接断开"));
    EXPECT_TRUE(logged("提示网络错误" + QOR_Language::getValue(10003)));
    EXPECT_EQ(QOR_ConnectionManager::tempMsg, QOR_Language::getValue(10003));
}

}  // namespace
