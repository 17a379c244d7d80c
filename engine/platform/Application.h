#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class Platform { Android, IPhone, Windows, MacOS };
enum class NetworkReachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

// Services of the device and the installed program. Values the device would report are
// settings here, so that tests and the desktop client can choose them.
class Application {
  public:
    // The installed package: read-only.
    static const std::filesystem::path& packageFolder();
    static void setPackageFolder(std::filesystem::path folder);
    // A text resource built into the package by name ("GameConfig", "version"): the file of that
    // name, or with ".txt" or ".bytes" appended. None for names that leave the package folder.
    static std::optional<std::string> builtInText(std::string_view name);
    // The file of a built-in resource: the first of the name with one of the suffixes appended
    // that exists. None for names that leave the package folder.
    static std::optional<std::filesystem::path> builtInFile(
        std::string_view name, std::initializer_list<std::string_view> suffixes);

    // Writable storage that lasts; a cache folder the system may empty; the program's data folder.
    static const std::filesystem::path& storageFolder();
    static void setStorageFolder(std::filesystem::path folder);
    static const std::filesystem::path& temporaryCacheFolder();
    static void setTemporaryCacheFolder(std::filesystem::path folder);
    static const std::filesystem::path& dataFolder();
    static void setDataFolder(std::filesystem::path folder);

    static Platform platform();
    static void setPlatform(Platform platform);
    static bool isEditor();
    static void setEditor(bool editor);
    // The editor on a desktop platform (Windows, macOS).
    static bool isDesktopEditor();

    static int screenWidth();
    static int screenHeight();
    // A width or height of 0 or less is logged and leaves the last good size.
    static void setScreenSize(int width, int height);
    // 0..1, or -1 when unknown.
    static float batteryLevel();
    static void setBatteryLevel(float level);
    static NetworkReachability networkReachability();
    static void setNetworkReachability(NetworkReachability reachability);

    // Seconds before the screen dims; kNeverSleep keeps it on.
    static constexpr int kNeverSleep = -1;
    static int sleepTimeout();
    static void setSleepTimeout(int seconds);
    static bool runInBackground();
    static void setRunInBackground(bool run);
    static int targetFrameRate();
    static void setTargetFrameRate(int framesPerSecond);

    // The main loop stops after the current frame.
    static void quit();
    static bool isQuitRequested();

    // Hands a file or an address to the device (a downloaded installer, a web page). False when
    // the device refused it; without a handler every address is refused.
    using OpenUrlHandler = std::function<bool(const std::string& url)>;
    static bool openURL(const std::string& url);
    static void setOpenUrlHandler(OpenUrlHandler handler);

    // Defaults again (tests): folders under the system's temporary folder, Android, 30 frames.
    static void reset();
};

}  // namespace engine
