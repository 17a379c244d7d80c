/*
 * Checks the colour palettes, the coloured text builder, the test for loaded UI resources and the
 * font shipped in the package. The settings and the key-value table are static, so the fixture
 * resets them before and after each test. The readiness test fills the needed resources and then
 * takes them away one at a time. The font test works on a temporary package folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "data/LanUtil.h"
#include "data/MyUISettings.h"
#include "data/QOR_FontConfig.h"
#include "engine/platform/Application.h"
#include "support/FontMetrics.h"
#include "support/OneAssetBundle.h"
#include "support/TempFolder.h"

namespace {

// The single text asset is filler; the tests look at the bundle's name and at whether it is there.
std::shared_ptr<engine::Bundle> bundle(const std::string& name) {
    return testsupport::oneAssetBundle(name, "a", engine::AssetKind::Text, {'x'});
}

class UiSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MyUISettings::reset();
        LanUtil::reset();
    }
    void TearDown() override { SetUp(); }

    // Sets the five things readiness depends on and leaves the icon atlas out, so a test can see
    // that its absence does not matter.
    static void fillAll() {
        MyUISettings::shaderAB = bundle("shader");
        MyUISettings::HeitiFont(engine::Font::builtIn());
        MyUISettings::HKYTFont(engine::Font::builtIn());
        MyUISettings::atalasNewDic["common"] = bundle("atlasnew/common");
        MyUISettings::atalasNewDic["mainview"] = bundle("atlasnew/mainview");
    }
};

TEST_F(UiSettingsTest, PalettesKeepTheirAuthoredMismatches) {
    // The hex text and the colour value are separate constants that need not agree: 51 in hex is
    // 81, yet the red channel is 30. Deriving one from the other would change what is shown.
    EXPECT_EQ(QOR_FontConfig::Black_Text2_str, "514947");
    EXPECT_NEAR(QOR_FontConfig::Black_Text2.r * 255, 30, 0.01);
    EXPECT_EQ(QOR_FontConfig::Brown_Text2_str, "724A3D");
    // Here 4A in hex is 74, against 76 in the colour.
    EXPECT_NEAR(QOR_FontConfig::Brown_Text2.g * 255, 76, 0.01);
    EXPECT_EQ(QOR_FontConfig::Purple_Text_str, "E010FF");
    EXPECT_NEAR(QOR_FontConfig::Purple_Text.r * 255, 226, 0.01);
    EXPECT_EQ(QOR_FontConfig::PROP_COLORS_STR[4], "E010FF");
    EXPECT_EQ(QOR_FontConfig::PROP_COLORS_STR[3], "008E8C");
    // Places 6 to 13 repeat the red entry, so a quality above the named ones still finds a colour.
    for (std::size_t i = 6; i < 14; ++i) {
        EXPECT_EQ(QOR_FontConfig::PROP_COLORS_STR[i], "EF1313") << i;
        EXPECT_EQ(QOR_FontConfig::PROP_COLORS[i].g, QOR_FontConfig::Red_Text.g) << i;
    }
    EXPECT_EQ(QOR_FontConfig::itemnameColor.g, 50);
}

TEST_F(UiSettingsTest, ColourTextsNeedTheKeyValueTable) {
    EXPECT_EQ(QOR_FontConfig::makeColorStr("金币", "FFFF00"), "");
    // The template takes the colour as {0} and the text as {1}, the reverse of the argument order
    // of makeColorStr.
    LanUtil::setData("100222=[{0}]{1}[-]\n");
    EXPECT_EQ(QOR_FontConfig::makeColorStr("金币", "FFFF00"), "[FFFF00]金币[-]");
}

TEST_F(UiSettingsTest, ReadinessNeedsShaderFontsCommonAndMainviewOnly) {
    EXPECT_FALSE(MyUISettings::resReady());
    EXPECT_EQ(MyUISettings::newcommon(), nullptr);
    EXPECT_EQ(MyUISettings::gamelogin(), nullptr);
    fillAll();
    EXPECT_TRUE(MyUISettings::resReady());
    EXPECT_EQ(MyUISettings::newicon(), nullptr);
    EXPECT_EQ(MyUISettings::mainview()->name(), "atlasnew/mainview");
    // The last two removals cover both ways an atlas can be absent: a key with a null bundle and
    // no key at all.
    const std::function<void()> removals[] = {
        [] { MyUISettings::shaderAB.reset(); },
        [] { MyUISettings::HeitiFont(nullptr); },
        [] { MyUISettings::HKYTFont(nullptr); },
        [] { MyUISettings::atalasNewDic["common"] = nullptr; },
        [] { MyUISettings::atalasNewDic.erase("mainview"); },
    };
    for (std::size_t i = 0; i < std::size(removals); ++i) {
        // Everything is filled in again each round; otherwise the previous removal would keep the
        // result false and hide the next one.
        fillAll();
        removals[i]();
        EXPECT_FALSE(MyUISettings::resReady()) << "removal " << i;
    }
}

TEST_F(UiSettingsTest, TheAssetFontIsThePackagesBuiltInFontOrNone) {
    testsupport::TempFolder package;
    engine::Application::setPackageFolder(package.path());
    auto place = [&](const std::string& name, const std::filesystem::path& from) {
        std::filesystem::create_directories(package / "font");
        std::filesystem::copy_file(from, package / "font" / name,
                                   std::filesystem::copy_options::overwrite_existing);
    };
    EXPECT_EQ(MyUISettings::assetFont(), nullptr) << "no font in the package";
    std::ofstream(package / "font/asset_font.ttf") << "not a font at all";
    EXPECT_EQ(MyUISettings::assetFont(), nullptr) << "a file that is not a font";
    std::filesystem::remove(package / "font/asset_font.ttf");
    place("asset_font.ttf", FontMetrics::kDejaVuSans);
    // The earlier empty results were not remembered, so the same call finds the font once a real
    // one is in place.
    const auto font = MyUISettings::assetFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->file(), (package / "font/asset_font.ttf").string());
    EXPECT_EQ(font->name(), "asset_font");
    EXPECT_GT(font->advance(U'm', 20), 0);
    EXPECT_NE(font->face(20), nullptr) << "the font file opens";
    // Comparing the pointers shows that a successful read is kept and not repeated.
    EXPECT_EQ(MyUISettings::assetFont(), font) << "kept after the first read";
    // The fixture does not reset the package folder, so the test puts it back itself.
    engine::Application::reset();
}

}  // namespace
