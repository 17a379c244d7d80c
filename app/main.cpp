#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/render/RenderClasses.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlBackend.h"

namespace {

struct Options {
    std::filesystem::path package = RPG_SAMPLE_PACKAGE;
    long frames = 60;
    bool framesGiven = false;
    bool window = false;
    std::filesystem::path screenshot;
};

bool parseCount(std::string_view text, long& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size() && out >= 0;
}

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--package" && hasValue) {
            options.package = argv[++i];
        } else if (arg == "--frames" && hasValue) {
            if (!parseCount(argv[++i], options.frames)) return false;
            options.framesGiven = true;
        } else if (arg == "--window") {
            options.window = true;
        } else if (arg == "--screenshot" && hasValue) {
            options.screenshot = argv[++i];
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: client [--package DIR] [--frames N] [--window] "
                     "[--screenshot OUT.png]\n");
        return 2;
    }
    engine::Log::setMainThread();
    if (!std::filesystem::is_directory(options.package)) {
        engine::Log::error("package folder not found: " + options.package.string());
        return 1;
    }
    engine::Application::setPackageFolder(options.package);
    engine::RenderClasses::registerAll();
    engine::RenderSystem::attach();
    int width = engine::Application::screenWidth(), height = engine::Application::screenHeight();
    std::shared_ptr<engine::SdlBackend> backend;
    if (options.window) {
        backend = engine::SdlBackend::window("client", width, height);
    } else if (!options.screenshot.empty()) {
        backend = engine::SdlBackend::offscreen(width, height);
    }
    if ((options.window || !options.screenshot.empty()) && !backend) return 1;
    engine::RenderSystem::setBackend(backend);
    // A window runs until it is closed unless a frame count is given.
    long frames = options.window && !options.framesGiven ? -1 : options.frames;
    long ran = options.window ? engine::MainLoop::run(frames, -1) : 0;
    for (; !options.window && ran < frames; ++ran) engine::MainLoop::runFrame();
    if (!options.screenshot.empty() && !backend->savePng(options.screenshot)) return 1;
    engine::Log::info("ran " + std::to_string(ran) + " frames");
    engine::RenderSystem::reset();
    return 0;
}
