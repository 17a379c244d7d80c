/*
 * Takes the proxy from start-up to the main scene with a real connection to a gateway on loopback,
 * and checks how the launch files set up logging. The proxy reads its configuration as it starts,
 * so a test writes the files before makeProxy(). Frames run on a manual clock, while the network
 * threads work in real time, so waits are bounded by real time and run frames as they go.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/GlobalVar.h"
#include "core/RemoteLogSender.h"
#include "engine/platform/Application.h"
#include "engine/scene/MainLoop.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "net/NetFixture.h"
#include "net/NetworkDispatcherComponent.h"
#include "net/ServerProxy.h"
#include "net/TestGateway.h"
#include "resources/GameConfigParams.h"
#include "resources/ServerConfig.h"
#include "sdk/SDKInterface.h"
#include "support/TempFolder.h"

namespace {

// Hot-fix code that notes the game events it is offered.
class EventHotFix : public ScriptManager {
  public:
    // Records the events in the order they are offered, for the test to compare.
    void HackGameEventFunction(const std::string& name) override { seen.push_back(name); }
    std::vector<std::string> seen;
};

class ServerProxyTest : public nettest::NetFixture {
  protected:
    void SetUp() override {
        NetFixture::SetUp();
        engine::MainLoop::reset();
        engine::SceneManager::reset();
        engine::Time::useManualClock();
        engine::Time::reset();
        // The main scene is read from the package, so an empty one has to exist before the key
        // block triggers the change.
        std::filesystem::create_directories(package / "scenes");
        std::ofstream(package / "scenes" / "main.json") << R"({"objects": []})";
        engine::Application::setPackageFolder(package.path());
        auto hotFix = std::make_unique<EventHotFix>();
        // Taken before the move, after which ScriptManager owns the object. The pointer holds
        // until the teardown installs null.
        hotFixEvents = &hotFix->seen;
        ScriptManager::Install(std::move(hotFix));
    }
    void TearDown() override {
        engine::MainLoop::reset();
        engine::SceneManager::reset();
        engine::Application::reset();
        SDKInterface::reset();
        GameConfigParams::reset();
        ServerConfig::reset();
        RemoteLogSender::reset();
        ScriptManager::Install(nullptr);
        NetFixture::TearDown();
    }
    static void frame() {
        engine::Time::advanceManualClock(1.0 / 30);
        engine::MainLoop::runFrame();
    }
    // The dispatcher sits on an object that survives scene changes, so messages are still handled
    // after main has loaded. The one frame lets the proxy start.
    ServerProxy* makeProxy() {
        auto* drain = engine::GameObject::create("DontDestroyObject");
        engine::SceneManager::dontDestroyOnLoad(drain);
        drain->addComponent<NetworkDispatcherComponent>();
        auto* proxy = engine::GameObject::create("ServerProxy")->addComponent<ServerProxy>();
        frame();
        return proxy;
    }

    testsupport::TempFolder package;
    std::vector<std::string>* hotFixEvents = nullptr;
};

TEST_F(ServerProxyTest, AVerifiedAccountConnectsAndTheKeyBlockEntersTheMainScene) {
    makeProxy();
    EXPECT_TRUE(SDKInterface::isInit);
    nettest::TestGateway gateway;
    // The gateway's port is chosen by the system, so it must be in the configuration before the
    // event makes the proxy connect.
    ServerConfig::single_server("127.0.0.1");
    ServerConfig::single_port(gateway.port());
    MsgUtil::callFunc("userInfoComplete");
    ASSERT_TRUE(gateway.accept());
    gateway.sendKey(7);
    ASSERT_TRUE(waitFor(
        [] {
            frame();
            return engine::SceneManager::activeSceneName() == "main";
        },
        10000));
    EXPECT_EQ(*hotFixEvents, std::vector<std::string>{"OnEnterMain"});
    EXPECT_TRUE(logged("加载包内的main"));
    // Stops the connection and waits for it to end while the gateway still exists, since the
    // gateway is destroyed at the end of this scope.
    GameConnection::Instance().Stop();
    GameConnection::Instance().Wait();
}

TEST_F(ServerProxyTest, TheLaunchConfigurationSetsTheLogRoads) {
    struct Case {
        const char* openlog;
        bool toFile, udp;
    };
    // The value is a keyword or an address: "file" turns on the file log, host:port turns on UDP,
    // and "none" leaves both off.
    for (const auto& c : {Case{"none", false, false}, Case{"file", true, false},
                          Case{"127.0.0.1:9999", false, true}}) {
        SCOPED_TRACE(c.openlog);
        std::ofstream(package / "GameConfig.txt")
            << "platform,ko\r\nopenlog," << c.openlog << "\r\n";
        // The last part becomes the resource version, 42, and the parts before it the pack
        // version, 1.0.7.
        std::ofstream(package / "version.txt") << "1.0.7.42\n";
        GameConfigParams::reset();
        makeProxy();
        EXPECT_EQ(RemoteLogSender::IsLogToFile, c.toFile);
        EXPECT_EQ(RemoteLogSender::SendUDP, c.udp);
        EXPECT_EQ(GameConfigParams::getParam("platform"), "ko");
        EXPECT_EQ(GameConfigParams::getParam("resversion"), "42");
        EXPECT_EQ(GameConfigParams::getParam("packversion"), "1.0.7");
        // Clears the scene and the SDK, so the next case starts a new proxy from its own files.
        engine::MainLoop::reset();
        engine::SceneManager::reset();
        SDKInterface::reset();
    }
    // The last case set this port from its address.
    EXPECT_EQ(RemoteLogSender::Port, 9999);
}

}  // namespace
