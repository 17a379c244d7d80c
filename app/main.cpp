#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "app/LoginPlayer.h"
#include "app/RoadReport.h"
#include "core/GlobalVar.h"
#include "core/StartPanel.h"
#include "core/TimeManager.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/render/RenderClasses.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlBackend.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MainLoop.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiClasses.h"
#include "tools/MapEditManager.h"
#include "world/MapData.h"
#include "world/MapUtil.h"

namespace {

// The scene the installed package starts with.
constexpr const char* kFirstScene = "Start";
constexpr const char* kLoginScene = "GameLogin";
constexpr const char* kStartPanelPath = "UIRoot/Panel/StartPanel";
// Without a frame or time limit the client runs until the login scene is up, at most this long.
constexpr long kLoginFrameLimit = 30 * 60;
// A run with a login stops once the main scene runs, at most this long.
constexpr long kRoadFrameLimit = 30 * 120;

struct Options {
    std::filesystem::path package = RPG_SAMPLE_PACKAGE;
    long frames = -1;
    double seconds = -1;
    bool window = false;
    std::filesystem::path screenshot;
    // Set: the login is played with this account.
    std::string login;
    bool help = false;
};

// A whole, finite, non-negative number: "inf" or "nan" seconds are refused like "-1".
template <typename Number>
bool parseCount(std::string_view text, Number& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size() && std::isfinite(double(out)) &&
           out >= 0;
}

constexpr const char* kUsage =
    "usage: client [--package DIR] [--frames N] [--seconds S] [--window] "
    "[--screenshot OUT.png] [--login ACCOUNT]\n";

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--help") {
            options.help = true;
        } else if (arg == "--package" && hasValue) {
            options.package = argv[++i];
        } else if (arg == "--frames" && hasValue) {
            if (!parseCount(argv[++i], options.frames)) return false;
        } else if (arg == "--seconds" && hasValue) {
            if (!parseCount(argv[++i], options.seconds)) return false;
        } else if (arg == "--window") {
            options.window = true;
        } else if (arg == "--screenshot" && hasValue) {
            options.screenshot = argv[++i];
        } else if (arg == "--login" && hasValue) {
            options.login = argv[++i];
            if (options.login.empty()) return false;
        } else {
            return false;
        }
    }
    return true;
}

// The login scene is up once its start panel has made the persistent network pump and, in the
// sample's scene, shows its version.
bool loginSceneUp() {
    if (engine::SceneManager::activeSceneName() != kLoginScene ||
        !engine::GameObject::find("DontDestroyObject"))
        return false;
    auto* object = engine::GameObject::find(kStartPanelPath);
    auto* panel = object ? object->getComponent<StartPanel>() : nullptr;
    return !panel || panel->ready;
}

// Frames paced to the target frame rate until done holds, at most limit frames.
template <typename Done>
long runUntil(Done done, long limit) {
    using Clock = std::chrono::steady_clock;
    auto nextFrame = Clock::now();
    long frames = 0;
    while (frames < limit && !engine::Application::isQuitRequested()) {
        frames += engine::MainLoop::run(1, -1);
        if (done()) break;
        int rate = engine::Application::targetFrameRate();
        if (rate <= 0) continue;
        nextFrame +=
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
        // After a stall, pace from now instead of racing to catch up.
        nextFrame = std::max(nextFrame, Clock::now());
        std::this_thread::sleep_until(nextFrame);
    }
    return frames;
}

// The development scene drives the editors instead of the login: headless until the map editor
// shows the driver's map, in a window until the window closes.
long runDevelopmentScene(bool window) {
    // The shown map, not the editor: the editor reads the tables when it is made.
    const auto mapShown = [] { return MapUtil::mapData != nullptr; };
    const long frames = window ? runUntil([] { return false; }, std::numeric_limits<long>::max())
                               : runUntil(mapShown, kLoginFrameLimit);
    if (!mapShown()) {
        if (!window) engine::Log::warning("the map editor did not get its map");
        return frames;
    }
    const MapData& map = *MapUtil::mapData;
    std::printf("the map editor shows scene %d (%d x %d cells) after %ld frames\n",
                MapEditManager::heroScene(), map.gridXNum, map.gridYNum, frames);
    std::fflush(stdout);
    return frames;
}

long runUntilLoginScene() {
    long frames = runUntil(loginSceneUp, kLoginFrameLimit);
    if (!loginSceneUp()) engine::Log::warning("the login scene did not come up");
    return frames;
}

// The login played with the account, then frames until the main scene runs, or for the given
// frames when stopAtRunning is false; the result goes to the standard output.
bool runRoad(const std::string& account, long limit, bool stopAtRunning, long& frames) {
    auto started = std::chrono::steady_clock::now();
    LoginPlayer player(account);
    frames = runUntil(
        [&] {
            player.step();
            return stopAtRunning && RoadReport::mainSceneRunning();
        },
        limit);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    bool running = RoadReport::mainSceneRunning();
    std::printf("%s after %ld frames (%.2f s): %s\n",
                running ? "the main scene runs" : "the main scene did not come up", frames, seconds,
                RoadReport::summary().c_str());
    std::fflush(stdout);
    return running;
}

// Every way out of main shuts the loop down first: left to static teardown, the scenes would be
// destroyed after the loop's lists and the cameras they point into.
struct LoopShutdown {
    ~LoopShutdown() {
        engine::MainLoop::shutdown();
        engine::RenderSystem::reset();
    }
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    engine::Log::setMainThread();
    // The clock exists before any socket thread reads it.
    TimeManager::Instance();
    if (!std::filesystem::is_directory(options.package)) {
        engine::Log::error("package folder not found: " + options.package.string());
        return 1;
    }
    // Absolute: file addresses are built from it.
    engine::Application::setPackageFolder(std::filesystem::absolute(options.package));
    engine::RenderClasses::registerAll();
    engine::UiClasses::registerAll();
    engine::RenderSystem::attach();
    LoopShutdown shutdown;
    // Headless unless a window is asked for; a screenshot without one draws offscreen.
    std::shared_ptr<engine::SdlBackend> backend;
    int width = engine::Application::screenWidth(), height = engine::Application::screenHeight();
    if (options.window) {
        backend = engine::SdlBackend::window("client", width, height);
    } else if (!options.screenshot.empty()) {
        backend = engine::SdlBackend::offscreen(width, height);
    }
    if (options.window && !backend) return 1;
    // Without a display for SDL2 the run stays headless and writes no picture.
    if (!options.screenshot.empty() && !backend) {
        engine::Log::warning("no SDL2 backend: no screenshot");
        options.screenshot.clear();
    }
    engine::RenderSystem::setBackend(backend);
    if (!engine::SceneManager::loadScene(kFirstScene)) return 1;
    bool limited = options.frames >= 0 || options.seconds >= 0;
    long frames = 0;
    bool reached = true;
    if (!options.login.empty()) {
        long limit = options.frames >= 0    ? options.frames
                     : options.seconds >= 0 ? std::lround(options.seconds * 30)
                                            : kRoadFrameLimit;
        reached = runRoad(options.login, limit, !limited, frames);
    } else if (limited) {
        frames = engine::MainLoop::run(options.frames, options.seconds);
    } else {
        // The first frame starts the first scene's components; the development driver then has
        // switched the client into map-edit mode.
        frames = engine::MainLoop::run(1, -1);
        frames +=
            GlobalVar::MapEditMode ? runDevelopmentScene(options.window) : runUntilLoginScene();
    }
    if (!options.screenshot.empty() && !backend->savePng(options.screenshot)) return 1;
    engine::Log::info("ran " + std::to_string(frames) + " frames");
    return reached ? 0 : 1;
}
