/*
 * Shows a named sprite from an atlas bundle on an Image or a SpriteRenderer through SimpleSprite.
 * The atlas path and the sprite name are written separately and in either order; the sprite
 * appears once both are known and pumpLoader has delivered the bundle. Changing the path gives the
 * old atlas back, and the tests follow this through the reference count.
 */
#include "ui/SimpleSprite.h"

#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "ui/UiPackageFixture.h"

using engine::GameObject;

class SimpleSpriteTest : public UiPackageTest {
  protected:
    void SetUp() override {
        UiPackageTest::SetUp();
        atlasBundle("atlas/icons", "icon", 3, 2);
        atlasBundle("atlas/other", "star", 4, 4);
    }
    // Packs a one-sprite atlas on an 8x8 picture and puts it in the package under the name later
    // used as the path. The sprite's size is chosen by the caller, so a test can recognise it on
    // the target.
    void atlasBundle(const std::string& name, const std::string& sprite, int w, int h) {
        auto sprites = engine::Json::parse(R"([{"name": ")" + sprite + R"(", "x": 0, "y": 0,
            "width": )" + std::to_string(w) +
                                           R"(, "height": )" + std::to_string(h) + "}]");
        engine::BundleSource source;
        source.name = name;
        source.assets = {{"atlas", engine::AssetKind::SpriteAtlas, pngBytes(8, 8), sprites}};
        inPackage(name, *engine::BundlePacker::pack(source));
    }
    std::string shown(engine::Image* image) { return image->sprite() ? image->sprite()->name : ""; }
};

// The rectangle shrinks from 50 to the sprite's width of 3 on arrival. Once the atlas is there a
// new name acts at once, and an unknown one clears the picture instead of leaving the old one up.
TEST_F(SimpleSpriteTest, NameWrittenBeforeTheArrivalShowsOnArrivalThenSwitchesAtOnce) {
    auto* image = add<engine::Image>("Icon", {0, 0, 50, 50});
    auto* sprite = image->gameObject()->addComponent<SimpleSprite>();
    sprite->setAbPath("atlas/icons");
    sprite->setSpriteName("icon");
    EXPECT_EQ(shown(image), "");
    pumpLoader();
    EXPECT_EQ(shown(image), "icon");
    EXPECT_FLOAT_EQ(engine::RectTransform::of(image->gameObject())->sizeDelta().x, 3);
    sprite->setSpriteName("missing");
    EXPECT_EQ(shown(image), "");
}

TEST_F(SimpleSpriteTest, ChangingThePathGivesTheOldAtlasBackAndClearsTheSprite) {
    auto* image = add<engine::Image>("Icon", {0, 0, 50, 50});
    auto* sprite = image->gameObject()->addComponent<SimpleSprite>();
    sprite->setAbPath("atlas/icons");
    sprite->setSpriteName("icon");
    pumpLoader();
    // The second owner, "probe", keeps the atlas reachable after SimpleSprite lets go, so its
    // count can still be read.
    auto held = LoadManager::getInstance().getResource("atlas/icons", "probe");
    ASSERT_TRUE(held);
    EXPECT_EQ(held->referenceCount("SimpleSprite"), 1);
    // The release and the clearing happen during this write, before the new atlas has loaded.
    sprite->setAbPath("atlas/other");
    EXPECT_EQ(held->referenceCount("SimpleSprite"), 0);
    EXPECT_EQ(shown(image), "");
    sprite->setSpriteName("star");
    pumpLoader();
    EXPECT_EQ(shown(image), "star");
}

TEST_F(SimpleSpriteTest, SpriteRendererTargetAndNoTarget) {
    auto* object = GameObject::create("World");
    auto* renderer = object->addComponent<engine::SpriteRenderer>();
    auto* sprite = object->addComponent<SimpleSprite>();
    sprite->setSpriteName("icon");
    sprite->setAbPath("atlas/icons");
    pumpLoader();
    ASSERT_TRUE(renderer->sprite());
    EXPECT_EQ(renderer->sprite()->name, "icon");

    // With neither kind of target the component logs an error when added, and the path written
    // afterwards is not taken.
    auto* bare = GameObject::create("Bare")->addComponent<SimpleSprite>();
    EXPECT_TRUE(logged("请挂上Image或SpriteRenderer"));
    bare->setAbPath("atlas/icons");
    EXPECT_EQ(bare->abPath(), "");
}
