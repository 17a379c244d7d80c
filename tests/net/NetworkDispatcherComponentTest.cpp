#include <gtest/gtest.h>

#include "NetFixture.h"
#include "TestGateway.h"
#include "core/GlobalVar.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MainLoop.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "net/NetworkDispatcherComponent.h"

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
        GlobalVar::isAppQuitting = false;
        NetFixture::TearDown();
    }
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
    EXPECT_TRUE(GlobalVar::isAppQuitting);
    EXPECT_EQ(GameConnection::Instance().context().Status(), ConnectionStatus::eDisconnected);
    EXPECT_TRUE(gateway.waitClientClosed());
    engine::Log::deliverPending();
    EXPECT_TRUE(logged("application is quitting"));
}

}  // namespace
