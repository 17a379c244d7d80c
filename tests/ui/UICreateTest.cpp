/*
 * Checks the factory for scene objects, labels and sprites, and the pools that take such objects
 * back. Sprite tests ask for names in the fixture's atlases and compare which sprite, if any, was
 * found. Pool tests hand an object to destroyByType and create again under the same type name:
 * true means it was kept for reuse, false that no pool took it.
 */
#include "ui/UICreate.h"

#include <gtest/gtest.h>

#include "core/QOR_Direction2D.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "resources/SpriteManager.h"
#include "ui/SceneVisualsFixture.h"

namespace {

using engine::GameObject;
using engine::SpriteRenderer;

class UICreateTest : public SceneVisualsTest {};

TEST_F(UICreateTest, SceneObjectsTakeTheParentsLayerAndTheirLocalPlace) {
    auto* root = UICreate::createSceneObject(nullptr, 1, 2, 3);
    EXPECT_EQ(root->transform()->parent(), nullptr);
    EXPECT_EQ(root->transform()->localPosition(), (engine::Vector3{1, 2, 3}));
    EXPECT_EQ(root->transform()->localScale(), (engine::Vector3{1, 1, 1}));
    EXPECT_EQ(root->name(), "gameObject");
    // Layer and scale are changed after creation, so the child's values show what is taken from
    // the parent: it gets layer 5 but keeps a local scale of 1. The omitted y and z default to 0.
    root->setLayer(5);
    root->transform()->setLocalScale({3, 3, 3});
    auto* child = UICreate::createSceneObject(root, 4);
    EXPECT_EQ(child->transform()->parent(), root->transform());
    EXPECT_EQ(child->layer(), 5);
    EXPECT_EQ(child->transform()->localPosition(), (engine::Vector3{4, 0, 0}));
    EXPECT_EQ(child->transform()->localScale(), (engine::Vector3{1, 1, 1}));
}

TEST_F(UICreateTest, LabelsAreWhiteWithTheirTextAndSceneLabelsAtATenth) {
    auto* label = UICreate::createLabel(nullptr, "hp", 1, 2, 100, 20, 30);
    EXPECT_EQ(label->text(), "hp");
    EXPECT_EQ(label->color(), engine::Color::white());
    auto* scene = UICreate::createSceneLabel(nullptr, "name", 1, 2, 100, 20, 24);
    EXPECT_EQ(scene->text, "name");
    EXPECT_EQ(scene->fontSize, 24);
    // Only the transform is scaled down; the font size stays at the 24 that was asked for.
    EXPECT_EQ(scene->transform()->localScale(), (engine::Vector3{0.1f, 0.1f, 0.1f}));
    EXPECT_EQ(scene->transform()->localPosition(), (engine::Vector3{1, 2, 0}));
    // Label pools are never registered: a new label each time.
    auto* pooled = UICreate::createPoolLabel(nullptr, "labels");
    EXPECT_EQ(pooled->text(), "label");
    EXPECT_FALSE(UICreate::destroyByType(pooled, UICreate::kHideInactive, "labels"));
}

TEST_F(UICreateTest, SpritesSearchTheCommonThenNumberThenIconAtlas) {
    // The found field is the sprite name expected on the renderer, with "(none)" where no atlas
    // holds the name.
    struct Case {
        const char* name;
        const char* found;
    };
    // The first three names are each found in a different atlas, in search order; "ghost" is in
    // none, yet its object is still made and named.
    for (const Case& c : {Case{"coin", "coin"}, Case{"sh_5", "sh_5"}, Case{"sword", "sword"},
                          Case{"ghost", "(none)"}}) {
        auto* sprite = UICreate::createSceneSprite(nullptr, c.name, 1, 2, nullptr);
        EXPECT_EQ(spriteName(sprite), c.found) << c.name;
        EXPECT_EQ(sprite->gameObject()->name(), c.name);
    }
    EXPECT_EQ(logged("不存在图标:ghost"), 1);
    // The common atlas wins for a name the icon atlas holds too.
    auto* coin = UICreate::createSceneSprite(nullptr, "coin", 0, 0, nullptr);
    // Both atlases hold a sprite of this name, so only the texture tells which one was used.
    EXPECT_EQ(SpriteManager::find(MyUISettings::newcommon(), "coin")->texture,
              coin->sprite()->texture);
    // A given atlas without the sprite: logged with the atlas name, the object is made.
    auto* missing = UICreate::createSceneSprite(nullptr, "sword", 0, 0, MyUISettings::number());
    // The icon atlas does hold "sword", so an explicit atlas is searched alone, with no fallback.
    EXPECT_EQ(spriteName(missing), "(none)");
    EXPECT_EQ(logged("中不存在图标：sword"), 1);
    // UI sprites do not search the icons.
    auto* image = UICreate::createUISprite(nullptr, "sword", 0, 0, nullptr, nullptr);
    EXPECT_FALSE(image->sprite().has_value());
}

TEST_F(UICreateTest, UISpritesWithABorderAreSlicedAndTakeAClickHandler) {
    int clicks = 0;
    auto* frame = UICreate::createUISprite(
        nullptr, "frame", 0, 0, [&](const UIEventListener::Arguments&) { ++clicks; }, nullptr);
    EXPECT_EQ(frame->type(), engine::ImageType::Sliced);
    // Calls the handler directly, without mouse input; it captures the local counter by reference,
    // so it may only run within this test.
    UIEventListener::Get(frame->gameObject())->onClick({});
    EXPECT_EQ(clicks, 1);
    auto* coin = UICreate::createUISprite(nullptr, "coin", 0, 0, nullptr, nullptr);
    EXPECT_EQ(coin->type(), engine::ImageType::Simple);
}

TEST_F(UICreateTest, PooledSpritesComeBackReskinnedOrAsTheyWere) {
    auto* parent = GameObject::create("row");
    auto* sprite = UICreate::createPoolSprite(nullptr, "sh_1", MyUISettings::number(), "num_fly");
    // The type name picks the pool, so giving back and creating must both use "num_fly" for the
    // object to return.
    ASSERT_TRUE(UICreate::destroyByType(sprite, UICreate::kHideInactive, "num_fly"));
    EXPECT_FALSE(sprite->gameObject()->activeSelf());
    auto* again = UICreate::createPoolSprite(parent, "sh_7", MyUISettings::number(), "num_fly");
    // The very same object comes back, with its new sprite, active again and moved under the new
    // parent.
    EXPECT_EQ(again, sprite);
    EXPECT_EQ(spriteName(again), "sh_7");
    EXPECT_TRUE(again->gameObject()->activeSelf());
    EXPECT_EQ(again->transform()->parent(), parent->transform());
    UICreate::destroyByType(again, UICreate::kHideFar, "num_fly");
    // Without an atlas it keeps the sprite it showed, whatever was asked for.
    EXPECT_EQ(spriteName(UICreate::createPoolSprite(nullptr, "sh_2", nullptr, "num_fly")), "sh_7");
}

TEST_F(UICreateTest, HideTypesParkOrDeactivateAndUnregisteredTypesDestroy) {
    auto* parent = GameObject::create("parent");
    // What each hide type leaves behind: 0 deactivates the object and takes it from its parent, 1
    // takes it from its parent but keeps it active far away at z -100000, and 2 moves it just as
    // far but leaves it under its parent.
    struct Case {
        int hideType;
        bool active;
        bool underParent;
        float z;
    };
    for (const Case& c :
         {Case{0, false, false, 0}, Case{1, true, false, -100000}, Case{2, true, true, -100000}}) {
        auto* sprite = UICreate::createPoolSprite(parent, "coin", nullptr, "default");
        ASSERT_TRUE(UICreate::destroyByType(sprite, c.hideType, "default")) << c.hideType;
        EXPECT_EQ(sprite->gameObject()->activeSelf(), c.active) << c.hideType;
        EXPECT_EQ(sprite->transform()->parent() == parent->transform(), c.underParent)
            << c.hideType;
        EXPECT_EQ(sprite->transform()->localPosition().z, c.z) << c.hideType;
    }
    auto* image = UICreate::createUISprite(parent, "coin", 0, 0, nullptr, nullptr);
    // The destroy takes effect by the end of the next frame. A Ref turns false then, where a plain
    // pointer would dangle.
    engine::Ref<GameObject> imageObject = image->gameObject();
    // The type "default" has a pool for scene sprites, as the loop above shows, but this UI image
    // is not accepted there and is destroyed.
    EXPECT_FALSE(UICreate::destroyByType(image, UICreate::kHideFar, "default"));
    frame();
    EXPECT_FALSE(imageObject);
}

TEST_F(UICreateTest, NumberRowsComeFromTheirPool) {
    auto* row = UICreate::createNumberSprite(nullptr, 1, 2);
    EXPECT_EQ(row->transform()->localPosition(), (engine::Vector3{1, 2, 0}));
    ASSERT_TRUE(UICreate::destroyByType(row, UICreate::kHideFar, "default"));
    // The row given back serves the next call; the pool is then empty, so the call after that must
    // make a different one.
    EXPECT_EQ(UICreate::createNumberSprite(nullptr, 5, 5), row);
    EXPECT_NE(UICreate::createNumberSprite(nullptr, 5, 5), row);
}

}  // namespace
