/*
 * Checks how SpriteManager puts sprites from atlas bundles on images and how it greys elements
 * with a shared material. The atlas tests place small in-memory bundles in
 * MyUISettings::atalasNewDic or in a LoadParam and then compare sprite names; the greying tests
 * compare material pointers. Both classes keep static state, which the fixture resets around each
 * test.
 */
#include "resources/SpriteManager.h"

#include <gtest/gtest.h>

#include "data/MyUISettings.h"
#include "engine/render/Shader.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "resources/ResultFixtures.h"
#include "support/UiFixture.h"

namespace {

// An atlas bundle with one 2 x 2 sprite of the given name.
std::shared_ptr<engine::Bundle> atlasBundle(const std::string& name, const std::string& sprite) {
    // The name is pasted in unescaped, so it must not need JSON escaping. The rectangle covers the
    // whole 2 x 2 picture of pngBytes.
    auto sprites = engine::Json::parse(R"([{"name": ")" + sprite +
                                       R"(", "x": 0, "y": 0, "width": 2, "height": 2}])");
    // The bundle name carries the "atlasnew/" prefix, while the asset inside has the bare atlas
    // name.
    return results::bundle("atlasnew/" + name,
                           {{name, engine::AssetKind::SpriteAtlas, results::pngBytes(), sprites}});
}

class SpriteManagerTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        MyUISettings::reset();
        SpriteManager::reset();
    }
    // Bundles and materials are let go before the base fixture takes the UI down, the reverse of
    // SetUp.
    void TearDown() override {
        MyUISettings::reset();
        SpriteManager::reset();
        UiTest::TearDown();
    }

    // The starting sprite has just a name and no atlas behind it, which is enough to tell whether
    // a setter kept, replaced or cleared it.
    engine::Image* imageWith(const std::string& sprite) {
        auto* image = add<engine::Image>("image", {0, 0, 50, 50});
        image->setSprite(engine::Sprite{sprite});
        return image;
    }
    static std::string spriteName(const engine::Image* image) {
        return image->sprite() ? image->sprite()->name : "<none>";
    }
};

TEST_F(SpriteManagerTest, AtlasSettersClearTheSpriteWhileTheAtlasIsMissingButGameLoginKeepsIt) {
    using Setter = void (*)(engine::Image*, std::string_view);
    // The captureless lambda converts to the same function pointer type as the other entries, so
    // one loop can run them.
    const std::pair<const char*, Setter> setters[] = {
        {"common", &SpriteManager::SetCommonSprite},
        {"icon", &SpriteManager::SetIconSprite},
        {"emoj", &SpriteManager::SetEmojSprite},
        {"mainview",
         [](engine::Image* i, std::string_view n) { SpriteManager::SetMainSprite(i, n); }},
        {"gamelogin", &SpriteManager::SetGameLoginSprite},
    };
    for (auto [atlas, set] : setters) {
        auto* image = imageWith("old");
        set(image, "star");
        // The std::string makes this a comparison of text; == on two const char* would compare
        // addresses.
        EXPECT_EQ(spriteName(image), std::string(atlas) == "gamelogin" ? "old" : "<none>") << atlas;
        // The atlas is added after a failed call, so this also shows that a setter does not
        // remember an earlier miss.
        MyUISettings::atalasNewDic[atlas] = atlasBundle(atlas, "star");
        set(image, "star");
        EXPECT_EQ(spriteName(image), "star") << atlas;
        set(image, "missing");
        EXPECT_EQ(spriteName(image), "<none>") << atlas;
    }
}

TEST_F(SpriteManagerTest, SetSpriteRefusesAMissingImageOrResult) {
    auto* image = imageWith("old");
    problems.clear();
    SpriteManager::SetSprite(image, nullptr, "star");
    EXPECT_EQ(spriteName(image), "old");
    EXPECT_TRUE(logged("sprite LoadParam 对象已无效"));
    SpriteManager::SetSprite(nullptr, std::make_shared<LoadParam>(), "star");
    EXPECT_TRUE(logged("sprite image 对象已无效"));
    auto result = std::make_shared<LoadParam>();
    result->assetbundle = atlasBundle("items", "star");
    SpriteManager::SetSprite(image, result, "star", true);
    EXPECT_EQ(spriteName(image), "star");
    // The last argument asks for the sprite's own size: the width goes from 50 to 2.
    EXPECT_FLOAT_EQ(image->rectTransform()->sizeDelta().x, 2);
    engine::Object::destroy(image);
    // The same message was logged above for the null image, so the list is emptied to prove that
    // the destroyed image logs it again.
    problems.clear();
    SpriteManager::SetSprite(image, result, "star");
    EXPECT_TRUE(logged("sprite image 对象已无效"));
}

TEST_F(SpriteManagerTest, DeepGreyingSharesOneMaterialOverImagesButNotTexts) {
    // The shader has to be registered before the first greying, since without it GetGrayMaterial
    // gives null.
    engine::Shader::add(std::make_shared<engine::Shader>(std::string(SpriteManager::kGrayMaterial),
                                                         std::map<std::string, std::string>{}));
    auto* panel = add<engine::Image>("panel", {0, 0, 200, 200});
    auto* raw = add<engine::RawImage>("raw", {0, 0, 20, 20}, panel->gameObject());
    // A plain object without a graphic: greying has to pass through it to reach "deep".
    auto* row = add<engine::GameObject>("row", {0, 0, 20, 20}, panel->gameObject());
    auto* deep = add<engine::Image>("deep", {0, 0, 20, 20}, row);
    auto* text = add<engine::Text>("text", {0, 0, 20, 20}, row);
    SpriteManager::SetDeepGray(panel->gameObject(), true);
    auto gray = SpriteManager::GetGrayMaterial();
    ASSERT_NE(gray, nullptr);
    // The element type is spelled out because the pointers have different classes and would not
    // deduce to one.
    for (engine::Graphic* g : std::initializer_list<engine::Graphic*>{panel, raw, deep})
        EXPECT_EQ(g->material(), gray) << g->gameObject()->name();
    EXPECT_NE(text->material(), gray);
    SpriteManager::SetTextGray(text->gameObject(), true);
    EXPECT_EQ(text->material(), gray);
    // SetDeepGray leaves texts alone in both directions, so the text needs its own call to lose
    // the material.
    SpriteManager::SetDeepGray(panel->gameObject(), false);
    SpriteManager::SetTextGray(text->gameObject(), false);
    for (engine::Graphic* g : std::initializer_list<engine::Graphic*>{panel, raw, deep, text})
        EXPECT_NE(g->material(), gray) << g->gameObject()->name();
}

TEST_F(SpriteManagerTest, WithoutTheGreyShaderElementsKeepTheDefaultMaterial) {
    auto* image = add<engine::Image>("image", {0, 0, 20, 20});
    const auto before = image->material();
    SpriteManager::SetGray(image->gameObject(), true);
    EXPECT_EQ(SpriteManager::GetGrayMaterial(), nullptr);
    EXPECT_EQ(image->material(), before);
}

}  // namespace
