/*
 * Runs the preload component on a manual clock against a temporary package and checks what it
 * requests, what reaches the shared settings and how failures are reported. A test fills the
 * package, adds the component to a game object and turns frames until a condition holds. Results
 * are read from the static state of MyUISettings, TextMgr, LoadResource and engine::Shader, and
 * from the captured log. That state outlives a test, so it is reset before and after, and again
 * between the cases of a loop.
 */
#include "resources/LoadResource.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "data/MyUISettings.h"
#include "data/TextMgr.h"
#include "engine/render/Shader.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MainLoop.h"
#include "resources/LoaderFixture.h"

namespace {

// The first test expects the atlas log lines in this same order, so a change here has to be
// matched there.
const char* const kAtlases[] = {"common", "icon", "fightnumber", "emoj", "gamelogin", "mainview"};

// The atlas inside takes the short name: "icon" gives the bundle "atlasnew/icon" holding an atlas
// "icon" with one 1x1 sprite, "star".
engine::Bytes atlasBytes(const std::string& name) {
    auto sprites = engine::Json::parse(R"([{"name": "star", "x": 0, "y": 0, "width": 1,
                                            "height": 1}])");
    return loader::packed("atlasnew/" + name,
                          {{name, engine::AssetKind::SpriteAtlas, results::pngBytes(), sprites}});
}

// The font asset is named after the argument, not after the path it is later stored under. That
// lets a test put fontBytes("other_font") at the path of hkyt_font and get a readable bundle
// without the expected font.
engine::Bytes fontBytes(const std::string& name) {
    return loader::packed("ui/font/" + name,
                          {{name, engine::AssetKind::Font, results::textBytes("font"), {}}});
}

engine::Bytes shaderBytes() {
    return loader::packed("shader",
                          {{"UI/Gray", engine::AssetKind::Shader, results::textBytes("gray"), {}}});
}

// The text holds pairs of lines, the source and then its translation: "确定\nOK\n" makes one entry.
// The language code is in the asset's name too, so a bundle for "vn" that holds "lang_en" counts
// as having no text.
engine::Bytes languageBytes(const std::string& code, const std::string& text) {
    return loader::packed(
        "ui/lang/lang_" + code,
        {{"lang_" + code, engine::AssetKind::Text, results::textBytes(text), {}}});
}

// The preload step on an Android client whose package holds the shared bundles.
class LoadResourceTest : public loader::LoaderTest {
  protected:
    // The base goes first because it resets the loader and installs the manual clock. The main
    // loop and the statics below are not covered by the base's resetAll.
    void SetUp() override {
        LoaderTest::SetUp();
        engine::MainLoop::reset();
        resetShared();
    }
    void TearDown() override {
        engine::MainLoop::reset();
        resetShared();
        LoaderTest::TearDown();
    }
    // Also called between the cases of a loop, where SetUp does not run again.
    static void resetShared() {
        MyUISettings::reset();
        TextMgr::reset();
        LoadResource::resFailed = false;
        engine::Shader::reset();
    }

    // Names in leftOut are the short ones, such as "common" or "hkyt_font"; a fetch of such a
    // bundle then fails. The language bundle is not among these, so tests that need one call
    // language() as well.
    void packageHoldsEverything(const std::vector<std::string>& leftOut = {}) {
        auto wanted = [&](const std::string& name) {
            return std::find(leftOut.begin(), leftOut.end(), name) == leftOut.end();
        };
        for (const char* atlas : kAtlases) {
            if (wanted(atlas)) inPackage(std::string("atlasnew/") + atlas, atlasBytes(atlas));
        }
        for (const char* font : {"heiti_font", "hkyt_font"}) {
            if (wanted(font)) inPackage(std::string("ui/font/") + font, fontBytes(font));
        }
        if (wanted("shader")) inPackage("shader", shaderBytes());
    }
    // Chooses the language and supplies its bundle together. Tests call it before startStep, so
    // that the step finds both in place.
    void language(const std::string& code, const std::string& text) {
        GameConfigParams::setParam("lang", code);
        inPackage("ui/lang/lang_" + code, languageBytes(code, text));
    }

    LoadResource* startStep() {
        return engine::GameObject::create("update")->addComponent<LoadResource>();
    }
    // Frames of 0.1 s until the condition holds; the bound only covers the engine's workers.
    bool runUntil(const std::function<bool()>& done) {
        // The limit is real time, because the manual clock moves only when the loop advances it.
        // Waiting for the workers before the frame lets that frame pick up what they finished.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (done()) return true;
            LoadManager::getInstance().waitForInFlight(10);
            engine::Time::advanceManualClock(0.1);
            engine::MainLoop::runFrame();
            std::this_thread::yield();
        }
        // Asked once more so that a condition met by the last frame still counts.
        return done();
    }
    std::vector<std::string> atlasLog() const {
        std::vector<std::string> names;
        for (const auto& line : log.lines) {
            // The cut has to equal the length of the dashes, leaving a name such as
            // "atlasnew/common".
            if (line.starts_with("----------------------------")) names.push_back(line.substr(28));
        }
        return names;
    }
};

TEST_F(LoadResourceTest, FetchesAtlasesInOrderFontsShaderAndTheLanguage) {
    packageHoldsEverything();
    language("en", "确定\nOK\n");
    startStep();
    // No frame has run yet: the bundle names have to be registered as preloaded while the
    // component is being added.
    EXPECT_EQ(LoadManager::m_preloadedRes.count("atlasnew/mainview"), 1u);
    EXPECT_EQ(LoadManager::m_preloadedRes.count("ui/font/hkyt_font"), 1u);
    EXPECT_EQ(LoadManager::m_preloadedRes.count("shader"), 1u);
    // The settings and the translations are filled by different fetches, so both are waited for;
    // one pair of lines gives a dictionary of size 1.
    ASSERT_TRUE(runUntil([] { return MyUISettings::resReady() && TextMgr::m_uiDic.size() == 1; }));
    // The gamelogin atlas is waited for apart from resReady. The result is dropped, so running out
    // of time here fails the test only through the expectations below.
    runUntil([] { return MyUISettings::gamelogin() != nullptr; });
    EXPECT_EQ(atlasLog(), (std::vector<std::string>{"atlasnew/common", "atlasnew/icon",
                                                    "atlasnew/fightnumber", "atlasnew/emoj",
                                                    "atlasnew/gamelogin", "atlasnew/mainview"}));
    EXPECT_EQ(MyUISettings::HKYTFont()->name(), "hkyt_font");
    // The shader bundle's shaders are known by name.
    EXPECT_TRUE(engine::Shader::find("UI/Gray"));
    EXPECT_NE(MyUISettings::newicon(), nullptr);
    EXPECT_EQ(TextMgr::getUITranslation("确定"), "OK");
    EXPECT_FALSE(LoadResource::resFailed);
    EXPECT_EQ(logged("当前语言:en"), 1);
}

// Only the language bundle is put in the package. Atlases, fonts and shader are registered by
// hand, so an attempt to fetch one of them would show up in the log.
TEST_F(LoadResourceTest, FetchesOnlyWhatIsMissing) {
    struct Case {
        const char* name;
        std::string lan;
        // With "icon" registered and "common" absent the atlas list is still expected to be
        // skipped, so the check does not go atlas by atlas.
        bool onlyIcon;
        // For "cn" this is 0 although language() supplies a bundle for it too: that language needs
        // no fetch.
        int languageFetches;
    };
    const Case cases[] = {
        {"all present, en", "en", false, 1},
        {"all present, cn", "cn", false, 0},
        {"only icon registered", "cn", true, 0},
    };
    for (const auto& c : cases) {
        resetShared();
        // The counts below are per case, so lines from the case before must go.
        log.lines.clear();
        language(c.lan, "确定\nOK\n");
        MyUISettings::shaderAB = results::bundle("shader", {});
        MyUISettings::HeitiFont(engine::Font::builtIn());
        MyUISettings::HKYTFont(engine::Font::builtIn());
        MyUISettings::atalasNewDic["icon"] = results::bundle("atlasnew/icon", {});
        if (!c.onlyIcon) MyUISettings::atalasNewDic["common"] = results::bundle("common", {});
        startStep();
        // The zero counts below mean something only once the step has got as far as choosing the
        // language. The next wait then ends at once for "cn", and for "en" when the translation is
        // in.
        runUntil([&] { return logged("当前语言:") > 0; });
        runUntil([&] { return c.languageFetches == 0 || TextMgr::m_uiDic.size() == 1; });
        EXPECT_TRUE(atlasLog().empty()) << c.name;
        EXPECT_EQ(logged("File Name is"), 0) << c.name;
        EXPECT_EQ(logged("loadShader Name"), 0) << c.name;
        EXPECT_EQ(logged("加载语言包"), c.languageFetches) << c.name;
    }
}

TEST_F(LoadResourceTest, AFailedFetchIsRetriedAndReportedOnceTheStepHasEnded) {
    // Two fetches can never succeed here, which is where the factor 2 in the expected count comes
    // from: with three attempts each, six failure lines.
    packageHoldsEverything({"shader", "common"});
    startStep();
    ASSERT_TRUE(runUntil([] { return LoadResource::resFailed; }));
    // Raised only when every fetch of the step has ended, so a retry never overlaps one.
    EXPECT_EQ(logged("预加载资源获取失败("), 2 * LoadResource::kAttempts);
    // The failures do not stop the other fetches of the step.
    EXPECT_NE(MyUISettings::mainview(), nullptr);
    EXPECT_NE(MyUISettings::HKYTFont(), nullptr);
    // The failed atlas keeps its key but has no bundle, so contains() alone does not tell that an
    // atlas can be used; newcommon() and resReady() do.
    ASSERT_TRUE(MyUISettings::atalasNewDic.contains("common"));
    EXPECT_EQ(MyUISettings::newcommon(), nullptr);
    EXPECT_FALSE(MyUISettings::resReady());
    EXPECT_GE(log.errors.size(), 2u);
}

TEST_F(LoadResourceTest, AFontBundleWithoutItsFontIsReported) {
    // The fetch itself succeeds here. The failure arises later, when the font is looked up in the
    // bundle by name.
    packageHoldsEverything({"hkyt_font"});
    inPackage("ui/font/hkyt_font", fontBytes("other_font"));
    startStep();
    ASSERT_TRUE(runUntil([] { return LoadResource::resFailed; }));
    EXPECT_EQ(MyUISettings::HKYTFont(), nullptr);
    EXPECT_EQ(logged("字体包中没有字体:hkyt_font"), 1);
}

TEST_F(LoadResourceTest, AnUnusableLanguageBundleKeepsTheTranslationsAndEndsTheLoad) {
    struct Case {
        const char* name;
        // No value means that no file is written for the case.
        std::optional<engine::Bytes> bundle;
    };
    const Case cases[] = {
        {"missing", std::nullopt},
        {"not a bundle", results::textBytes("garbage")},
        {"without its text",
         loader::packed("ui/lang/lang_vn",
                        {{"lang_en", engine::AssetKind::Text, results::textBytes("a\nb"), {}}})},
    };
    for (const auto& c : cases) {
        resetShared();
        log.lines.clear();
        // Removes the file the previous case wrote, but not its entry in the file list. The
        // missing case stands first and so finds the name unlisted as well.
        std::filesystem::remove(packageDir() / "ui/lang/lang_vn");
        if (c.bundle) inPackage("ui/lang/lang_vn", *c.bundle);
        // The overload for bytes reads translations directly, while the one for a string_view
        // takes a language code and goes through the loader. This call sets up the translation
        // that has to survive the failed load.
        TextMgr::reloadUITranslation(engine::asBytes("确定\nOK\n"));
        GameConfigParams::setParam("lang", "vn");
        startStep();
        ASSERT_TRUE(runUntil([&] { return logged("语言包读取失败") == 1; })) << c.name;
        EXPECT_EQ(TextMgr::getUITranslation("确定"), "OK") << c.name;
        // The current language changes even though its text could not be read; only the
        // translations stay as they were.
        EXPECT_EQ(TextMgr::g_curLan, "vn") << c.name;
    }
}

TEST_F(LoadResourceTest, TheScriptSwitchGoesThroughTheLoaderAndRefusesBadCodes) {
    inPackage("ui/lang/lang_en", languageBytes("en", "确定\nOK\n"));
    TextMgr::reloadUITranslation(std::string_view("en"));
    pumpAll();
    EXPECT_EQ(TextMgr::g_curLan, "en");
    EXPECT_EQ(TextMgr::getUITranslation("确定"), "OK");

    // The code becomes part of a bundle path, so it is refused before a request is made: both
    // queues stay empty and the current language is kept.
    TextMgr::reloadUITranslation(std::string_view("../../secret"));
    EXPECT_EQ(TextMgr::g_curLan, "en");
    EXPECT_TRUE(loadingNames().empty() && waitingNames().empty());
    EXPECT_EQ(log.errors.back(), "语言代码无效:../../secret");

    // A well-formed code with no bundle behaves differently from a refused one: the language
    // becomes "ko", while the English translations remain in use.
    TextMgr::reloadUITranslation(std::string_view("ko"));
    pumpAll();
    EXPECT_EQ(TextMgr::g_curLan, "ko");
    EXPECT_EQ(TextMgr::getUITranslation("确定"), "OK");
    EXPECT_EQ(logged("语音包读取失败:ko"), 1);
}

}  // namespace
