#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/TimeManager.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace {

struct Options {
    std::filesystem::path package = RPG_SAMPLE_PACKAGE;
    long frames = 60;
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
        std::fprintf(stderr, "usage: client [--package DIR] [--frames N]\n");
        return 2;
    }
    engine::Log::setMainThread();
    // The clock exists before any socket thread reads it.
    TimeManager::Instance();
    if (!std::filesystem::is_directory(options.package)) {
        engine::Log::error("package folder not found: " + options.package.string());
        return 1;
    }
    for (long frame = 0; frame < options.frames; ++frame) engine::Time::beginFrame();
    engine::Log::info("ran " + std::to_string(options.frames) + " frames");
    return 0;
}
