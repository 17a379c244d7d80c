/*
 * Checks the static Application settings: texts read from a package folder, device defaults and
 * the handler for opening URLs. The settings outlive a single call, so two of the tests use
 * reset() to get back to the defaults and to check what it clears.
 */
#include <fstream>

#include "support/EngineTestFixture.h"

using engine::Application;

class ApplicationTest : public EngineTest {};

TEST_F(ApplicationTest, BuiltInTextsStayInsideThePackage) {
    // The process id keeps test runs going on at the same time out of each other's folders.
    auto root =
        std::filesystem::temp_directory_path() / ("engine-app-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "package");
    std::ofstream(root / "package" / "GameConfig") << "platform,sample";
    std::ofstream(root / "package" / "version.txt") << "1.0.0.1";
    // This file really exists beside the package, so an empty answer for "../secret" shows that
    // the path was refused, not that nothing was there.
    std::ofstream(root / "secret") << "outside";
    Application::setPackageFolder(root / "package");

    struct Case {
        const char* name;
        const char* text;  // null: none
    };
    // "version" finds version.txt, so a name may leave out the extension. Names that climb out,
    // absolute paths, unknown names and the empty name give no text.
    for (Case c :
         {Case{"GameConfig", "platform,sample"}, Case{"version", "1.0.0.1"}, Case{"info", nullptr},
          Case{"../secret", nullptr}, Case{"/etc/passwd", nullptr}, Case{"", nullptr}}) {
        auto text = Application::builtInText(c.name);
        EXPECT_EQ(text.has_value(), c.text != nullptr) << c.name;
        if (text && c.text) {
            EXPECT_EQ(*text, c.text) << c.name;
        }
    }
    std::filesystem::remove_all(root);
}

TEST_F(ApplicationTest, DeviceSettingsDefaultToAnAndroidPhone) {
    Application::reset();
    EXPECT_EQ(Application::platform(), engine::Platform::Android);
    EXPECT_FALSE(Application::isEditor());
    EXPECT_EQ(Application::targetFrameRate(), 30);
    EXPECT_EQ(Application::networkReachability(), engine::NetworkReachability::ViaLocalAreaNetwork);
    // Levels above 1 are clamped to 1.
    Application::setBatteryLevel(1.5f);
    EXPECT_FLOAT_EQ(Application::batteryLevel(), 1.0f);
    // A width of 0 is not taken over, so the default 1280 remains.
    Application::setScreenSize(0, 100);
    EXPECT_EQ(Application::screenWidth(), 1280);
    Application::quit();
    EXPECT_TRUE(Application::isQuitRequested());
    Application::reset();
    EXPECT_FALSE(Application::isQuitRequested());
}

TEST_F(ApplicationTest, OpenUrlGoesToTheInstalledHandlerUntilReset) {
    EXPECT_FALSE(Application::openURL("/files/a.apk"));
    std::vector<std::string> opened;
    // The handler's return value becomes the result of openURL(). It holds a reference to the
    // local list, so it must not be called after this test; reset() drops it.
    Application::setOpenUrlHandler([&](const std::string& url) {
        opened.push_back(url);
        return url.ends_with(".apk");
    });
    EXPECT_TRUE(Application::openURL("/files/a.apk"));
    EXPECT_FALSE(Application::openURL("/files/a.txt"));
    EXPECT_EQ(opened, (std::vector<std::string>{"/files/a.apk", "/files/a.txt"}));
    Application::reset();
    EXPECT_FALSE(Application::openURL("/files/a.apk"));
    EXPECT_EQ(opened.size(), 2u);
}
