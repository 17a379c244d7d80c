/*
 * Keeps the program's folders, device values and quit flag in one process-wide place, and looks up
 * resources in the package folder. The accessors read and write a single `Settings` object that is
 * built on first use, while the quit flag stands apart as an atomic. Resource lookups check the
 * name against the package folder before they touch the disk. Opening an address is left to an
 * installed handler.
 */
#include "engine/platform/Application.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/core/Log.h"

namespace engine {
namespace {

// The initial values are what a caller sees before any setter runs; `defaults` adds the storage
// and cache folders. `package` and `data` start empty, and `setPackageFolder` uses the empty
// `data` as its sign that none was chosen.
struct Settings {
    std::filesystem::path package;
    std::filesystem::path storage;
    std::filesystem::path cache;
    std::filesystem::path data;
    Platform platform = Platform::Android;
    bool editor = false;
    int screenWidth = 1280;
    int screenHeight = 720;
    float battery = 1.0f;
    NetworkReachability reachability = NetworkReachability::ViaLocalAreaNetwork;
    int sleepTimeout = Application::kNeverSleep;
    bool runInBackground = false;
    int targetFrameRate = 30;
    Application::OpenUrlHandler openUrl;
};

Settings defaults() {
    Settings fresh;
    auto base = std::filesystem::temp_directory_path() / "rpgclient";
    fresh.storage = base / "storage";
    fresh.cache = base / "cache";
    return fresh;
}

// Settings are main-thread state; the quit flag is read from anywhere.
Settings& settings() {
    // Built on the first call, so static initialisers in other source files can use it whatever
    // their order.
    static Settings s = defaults();
    return s;
}

std::atomic<bool> quitRequested{false};

// Compares whole path elements after resolving "." and ".." by text alone, without asking the file
// system. "/pkg/../x" becomes "/x" and fails against "/pkg", and "/pkg2" fails as well, which a
// plain string prefix test would let through.
bool insideFolder(const std::filesystem::path& folder, const std::filesystem::path& candidate) {
    auto root = folder.lexically_normal();
    auto path = candidate.lexically_normal();
    auto mismatch = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    // A trailing empty element of root ("dir/") matches anything.
    return mismatch.first == root.end() ||
           (std::next(mismatch.first) == root.end() && mismatch.first->empty());
}

}  // namespace

const std::filesystem::path& Application::packageFolder() {
    return settings().package;
}
void Application::setPackageFolder(std::filesystem::path folder) {
    settings().package = std::move(folder);
    // Data follows the package only while it is unset. A folder chosen earlier, or taken from an
    // earlier package, stays when the package changes.
    if (settings().data.empty()) settings().data = settings().package;
}

std::optional<std::filesystem::path> Application::builtInFile(
    std::string_view name, std::initializer_list<std::string_view> suffixes) {
    std::filesystem::path relative(name);
    // Absolute names are turned away on their own because joining one to a folder with "/"
    // discards the folder.
    if (name.empty() || relative.is_absolute() ||
        !insideFolder(packageFolder(), packageFolder() / relative)) {
        Log::warning("built-in resource name refused: " + std::string(name));
        return std::nullopt;
    }
    // The order of the suffixes decides which file wins when several exist. A name that passes the
    // check but matches no file gives none without a warning.
    for (std::string_view suffix : suffixes) {
        std::filesystem::path path = packageFolder() / (std::string(name) + std::string(suffix));
        std::error_code error;
        // The overload with an error code reports a failed lookup as "not a regular file" instead
        // of throwing, so the search goes on to the next suffix.
        if (std::filesystem::is_regular_file(path, error)) return path;
    }
    return std::nullopt;
}

std::optional<std::string> Application::builtInText(std::string_view name) {
    // The bare name is tried first, so "version" wins over "version.txt", and that over
    // "version.bytes".
    auto path = builtInFile(name, {"", ".txt", ".bytes"});
    if (!path) return std::nullopt;
    // Binary mode keeps line endings and other bytes as they are in the file. An empty file yields
    // an empty string, not none.
    std::ifstream in(*path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

const std::filesystem::path& Application::storageFolder() {
    return settings().storage;
}
void Application::setStorageFolder(std::filesystem::path folder) {
    settings().storage = std::move(folder);
}
const std::filesystem::path& Application::temporaryCacheFolder() {
    return settings().cache;
}
void Application::setTemporaryCacheFolder(std::filesystem::path folder) {
    settings().cache = std::move(folder);
}
const std::filesystem::path& Application::dataFolder() {
    return settings().data;
}
void Application::setDataFolder(std::filesystem::path folder) {
    settings().data = std::move(folder);
}

Platform Application::platform() {
    return settings().platform;
}
void Application::setPlatform(Platform platform) {
    settings().platform = platform;
}
bool Application::isEditor() {
    return settings().editor;
}
void Application::setEditor(bool editor) {
    settings().editor = editor;
}
bool Application::isDesktopEditor() {
    const Platform current = platform();
    return isEditor() && (current == Platform::Windows || current == Platform::MacOS);
}

int Application::screenWidth() {
    return settings().screenWidth;
}
int Application::screenHeight() {
    return settings().screenHeight;
}
void Application::setScreenSize(int width, int height) {
    // A size without area (a window being minimised) would give views that are not numbers.
    if (width <= 0 || height <= 0) {
        Log::warning("screen size " + std::to_string(width) + "x" + std::to_string(height) +
                     " ignored; the last good size stands");
        return;
    }
    // Width and height change together or not at all, so a refused size never leaves half of a new
    // one behind.
    settings().screenWidth = width;
    settings().screenHeight = height;
}
float Application::batteryLevel() {
    return settings().battery;
}
void Application::setBatteryLevel(float level) {
    // Any negative level becomes the single "unknown" value -1, and levels above 1 are cut to 1:
    // -0.2 gives -1 and 1.4 gives 1.
    settings().battery = level < 0 ? -1.0f : std::min(level, 1.0f);
}
NetworkReachability Application::networkReachability() {
    return settings().reachability;
}
void Application::setNetworkReachability(NetworkReachability reachability) {
    settings().reachability = reachability;
}

int Application::sleepTimeout() {
    return settings().sleepTimeout;
}
void Application::setSleepTimeout(int seconds) {
    // Stored without a range check because negative values carry meaning, such as `kNeverSleep`.
    settings().sleepTimeout = seconds;
}
bool Application::runInBackground() {
    return settings().runInBackground;
}
void Application::setRunInBackground(bool run) {
    settings().runInBackground = run;
}
int Application::targetFrameRate() {
    return settings().targetFrameRate;
}
void Application::setTargetFrameRate(int framesPerSecond) {
    settings().targetFrameRate = framesPerSecond;
}

void Application::quit() {
    // Only raises the flag; the caller carries on, and whoever polls `isQuitRequested` does the
    // stopping.
    quitRequested = true;
}
bool Application::isQuitRequested() {
    return quitRequested;
}

bool Application::openURL(const std::string& url) {
    // The handler is tested first because calling an empty std::function throws. A missing handler
    // and one that returns false end in the same warning.
    if (settings().openUrl && settings().openUrl(url)) return true;
    Log::warning("open URL refused: " + url);
    return false;
}
void Application::setOpenUrlHandler(OpenUrlHandler handler) {
    settings().openUrl = std::move(handler);
}

void Application::reset() {
    // Copied out first, since the next assignment overwrites every setting. The package survives
    // the reset and becomes the data folder again, while an installed URL handler is dropped.
    auto package = settings().package;
    settings() = defaults();
    settings().package = package;
    settings().data = package;
    // The flag lives outside `Settings`, so it has to be cleared by itself.
    quitRequested = false;
}

}  // namespace engine
