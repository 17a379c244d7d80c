#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/LoginPlayer.h"
#include "core/GameLoader.h"
#include "core/GlobalVar.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/render/RenderClasses.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlBackend.h"
#include "engine/scene/MainLoop.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/FileSystem.h"
#include "engine/time/Time.h"
#include "engine/ui/UiClasses.h"
#include "entities/RolePlayer.h"
#include "entities/core/ThingUtil.h"
#include "net/GameConnection.h"
#include "net/NetworkManager.h"
#include "peers/RoadPeers.h"
#include "peers/RoadServer.h"
#include "support/TempFolder.h"
#include "support/TestHttpServer.h"

namespace {

constexpr int kActors = 200;
constexpr double kFrameSeconds = 1.0 / 30;

// 200 monsters on the sample map around the hero, too tough to fall while the clock runs.
std::vector<peers::RoadServer::Monster> crowd() {
    std::vector<peers::RoadServer::Monster> monsters;
    for (int i = 0; i < kActors; ++i) {
        const float x = 3 + static_cast<float>(i % 20) * 1.2f;
        const float y = 3 + static_cast<float>(i / 20) * 1.8f;
        monsters.push_back({10000 + i, 5001, x, y, 1000000000});
    }
    return monsters;
}

// Frames of the real main loop on the manual clock until the condition holds or a minute of
// real time passed.
bool framesUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        engine::Time::advanceManualClock(kFrameSeconds);
        engine::MainLoop::runFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool fighting() {
    GameLoader* loader = GameLoader::Instance();
    return loader && loader->LoadState() == eFinished && RolePlayer::hero() &&
           !GlobalVar::isMapLoading && !NetworkManager::DisableDispatch() && GlobalVar::hooking &&
           ThingUtil::instance().getAllThings().size() >= kActors + 1;
}

// The running main scene as the whole road leaves it: the hero, 200 monsters and the NPC from the
// loopback server, and the automatic battle fighting among them. Made once for both benchmarks;
// the connection stops before the process ends.
struct RunningScene {
    RunningScene() : road(crowd()), account(temp / "srv") {
        engine::Log::setEcho(false);
        engine::Time::useManualClock();
        engine::RenderClasses::registerAll();
        engine::UiClasses::registerAll();
        engine::RenderSystem::attach();
        std::filesystem::copy(std::string(RPG_BINARY_DIR) + "/package", temp / "pkg",
                              std::filesystem::copy_options::recursive);
        engine::Application::setPackageFolder(temp / "pkg");
        engine::Application::setStorageFolder(temp / "files");
        engine::Application::setTemporaryCacheFolder(temp / "cache");
        engine::Application::setDataFolder(temp / "data");
        std::string api = account.baseUrl();
        api.pop_back();
        account.setReply("/api/server/_list", peers::RoadPeers::serverList(road.port()).dump());
        std::filesystem::create_directories(temp / "files");
        engine::FileSystem::writeAllText(temp / "files/TestConfig.txt",
                                         "platform,sample\nlang,cn\nmarket,sample\nresversion,1\n"
                                         "updateserver,none\napi_ip," +
                                             api + "\n");
        LoginPlayer player("bench");
        ready = engine::SceneManager::loadScene("Start") &&
                framesUntil([&] { return player.step(); }) && framesUntil(fighting);
    }
    ~RunningScene() {
        GameConnection::Instance().Stop();
        GameConnection::Instance().Wait();
        engine::MainLoop::shutdown();
        engine::RenderSystem::reset();
    }

    testsupport::TempFolder temp;
    peers::RoadServer road;
    testsupport::TestHttpServer account;
    bool ready = false;
};

RunningScene& runningScene() {
    static RunningScene scene;
    return scene;
}

void runFrames(benchmark::State& state) {
    RunningScene& scene = runningScene();
    if (!scene.ready) {
        state.SkipWithError("the client did not reach the running scene");
        return;
    }
    const std::size_t before = scene.road.battle().attacks().size();
    for (auto _ : state) {
        engine::Time::advanceManualClock(kFrameSeconds);
        engine::MainLoop::runFrame();
    }
    state.counters["actors"] = static_cast<double>(ThingUtil::instance().getAllThings().size());
    state.counters["attacks"] = static_cast<double>(scene.road.battle().attacks().size() - before);
}

// One frame of the running scene, headless as the client runs without a window. Target: under
// 2 ms.
void BM_RunningSceneFrameWithTheAutomaticBattle(benchmark::State& state) {
    runFrames(state);
}
BENCHMARK(BM_RunningSceneFrameWithTheAutomaticBattle)
    ->Iterations(900)
    ->Unit(benchmark::kMillisecond);

// The same frame drawn into an offscreen picture, as the screenshot run draws it.
void BM_RunningSceneFrameDrawnOffscreen(benchmark::State& state) {
    runningScene();
    auto backend = engine::SdlBackend::offscreen(engine::Application::screenWidth(),
                                                 engine::Application::screenHeight());
    if (!backend) {
        state.SkipWithError("no SDL2 backend");
        return;
    }
    engine::RenderSystem::setBackend(backend);
    runFrames(state);
    engine::RenderSystem::setBackend(nullptr);
}
BENCHMARK(BM_RunningSceneFrameDrawnOffscreen)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
