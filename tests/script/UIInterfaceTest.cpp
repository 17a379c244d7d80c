/*
 * Checks how UIInterface::SetEmoj fills an animated image from two sources: a row of the emoj
 * table and the sprites of the emoj atlas. The fixture feeds both through static singletons, so
 * they are reset before and after each test.
 */
#include "script/UIInterface.h"

#include <gtest/gtest.h>

#include "data/MyUISettings.h"
#include "data/QOR_ConfigManager.h"
#include "data/QOR_ConfigParser.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/BundlePacker.h"
#include "engine/assets/Texture.h"
#include "support/TestPackWriter.h"
#include "support/UiFixture.h"
#include "ui/UIAniImag.h"

class UIInterfaceTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        QOR_ConfigManager::reset();
        QOR_ConfigParser::reset();
        MyUISettings::reset();
    }
    void TearDown() override {
        MyUISettings::reset();
        QOR_ConfigParser::reset();
        QOR_ConfigManager::reset();
        UiTest::TearDown();
    }
    // Packs the JSON as the "emoj" table and hands it over the way an arriving pack is; the rows
    // are keyed by emoji name.
    static void emojTable(const std::string& json) {
        TestPackWriter writer;
        writer.add("emoj", json);
        const engine::Bytes pack = writer.pack();
        QOR_ConfigManager::getInstance().packArrived(&pack);
    }
    // Builds an in-memory bundle whose atlas holds one 4 by 4 sprite.
    static void emojAtlas(const std::string& sprite) {
        engine::BundleSource source;
        source.name = "emoj";
        source.assets = {{"atlas", engine::AssetKind::SpriteAtlas,
                          engine::Texture(8, 8).encodeToPng(),
                          engine::Json::parse(R"([{"name": ")" + sprite +
                                              R"(", "x": 0, "y": 0, "width": 4, "height": 4}])")}};
        MyUISettings::atalasNewDic["emoj"] =
            engine::Bundle::openMemory(*engine::BundlePacker::pack(source));
    }
};

TEST_F(UIInterfaceTest, EmojiFramesComeFromTheTableAndTheAtlas) {
    emojTable(R"({"smile": {"Id": 1, "Type": 0, "Count": 3, "Time": 250, "Def": "smile"},
                  "gone": {"Id": 2, "Type": 0, "Count": 2, "Time": 100, "Def": "gone"}})");
    emojAtlas("smile");
    auto* image = add<UIAniImag>("Emoji", {0, 0, 20, 20});
    UIInterface::instance().SetEmoj(image, "smile");
    // Count 3 gives three frames, and Time 250 is in milliseconds, so the duration is 0.25
    // seconds.
    EXPECT_EQ(image->spriteList().size(), 3u);
    EXPECT_FLOAT_EQ(image->duration(), 0.25f);
    EXPECT_EQ(image->sprite()->name, "smile");

    // This row exists but the atlas has no such sprite: the name is logged and the frame list
    // emptied, while the picture already shown stays.
    UIInterface::instance().SetEmoj(image, "gone");
    EXPECT_TRUE(logged("emoj 不存在：gone"));
    EXPECT_EQ(image->spriteList().size(), 0u);
    EXPECT_EQ(image->sprite()->name, "smile");

    problems.clear();
    // A name without a table row is no logged problem.
    UIInterface::instance().SetEmoj(image, "unknown");
    EXPECT_TRUE(problems.empty());
    EXPECT_FLOAT_EQ(image->duration(), 0.1f);
}
