/*
 * Checks the tree of UI layers, its masks and screen lock, and how it finds its cameras. A layer
 * is built as a child of the tree when it is first needed and handed out again afterwards, so a
 * childCount of 0 proves that a call built nothing. Masks are children of their layer and are
 * hidden rather than removed, and the screen lock shows and hides the loading layer's mask.
 * Messages logged along the way are collected in the fixture's problems list.
 */
#include "ui/ViewTree.h"

#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "support/EngineTestFixture.h"
#include "ui/Empty4Raycast.h"
#include "ui/QOR_PopupUtil.h"

using engine::GameObject;

class ViewTreeTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto* root = GameObject::create("ViewTree");
        tree = root->addComponent<ViewTree>();
    }
    GameObject* mask(ViewTreeLayer layer) {
        // GetLayer builds a missing layer, so this helper changes the tree; a test for "nothing
        // was built" must not call it. Returns null when the layer has no mask, and finds hidden
        // masks too.
        auto* found = tree->GetLayer(layer)->transform()->find("mask");
        return found ? found->gameObject() : nullptr;
    }
    ViewTree* tree = nullptr;
};

TEST_F(ViewTreeTest, LayersAreBuiltOnceWithTheirDepthAndSortingOrder) {
    // The index of a name is its layer number.
    const char* names[] = {"MainViewLayer", "FirstLayer",   "SecondLayer", "ThirdLayer",
                           "GuideLayer",    "LoadingLayer", "TipsLayer"};
    for (int layer = 0; layer <= 6; ++layer) {
        GameObject* built = tree->GetLayer(layer);
        ASSERT_NE(built, nullptr) << layer;
        EXPECT_EQ(built->name(), names[layer]);
        EXPECT_EQ(built->layer(), 5);
        EXPECT_EQ(built->transform()->parent(), tree->transform());
        // Each layer lies 1000 nearer than the one before, so layer 3 is at -3000. The sorting
        // orders run from -3 to 3, with ThirdLayer at 0.
        EXPECT_FLOAT_EQ(engine::RectTransform::of(built)->anchoredPosition3D().z, layer * -1000.0f);
        auto* canvas = built->getComponent<engine::Canvas>();
        EXPECT_TRUE(canvas->overrideSorting());
        EXPECT_EQ(canvas->sortingOrder(), layer - 3) << names[layer];
        EXPECT_EQ(tree->GetLayer(layer), built);
    }
    EXPECT_TRUE(problems.empty());
}

TEST_F(ViewTreeTest, LayersOutsideTheRangeLogAndBuildNothing) {
    for (int layer : {-1, 7}) {
        EXPECT_EQ(tree->GetLayer(layer), nullptr);
        tree->SetMask(layer, true);
    }
    // Two bad numbers with two calls each make four messages.
    EXPECT_EQ(problems.size(), 4u);
    EXPECT_TRUE(logged("找不到UI层"));
    EXPECT_EQ(ViewTree::GetLayerOrder(6), 3);
    EXPECT_EQ(tree->transform()->childCount(), 0u);
}

TEST_F(ViewTreeTest, MasksBlockInvisiblyOnTheTipsLayerAndDimElsewhere) {
    tree->SetMask(ViewTreeLayer::TipsLayer, true);
    tree->SetMask(ViewTreeLayer::FirstLayer, true);
    // The tips mask has a raycast target but no Image, so it catches clicks without drawing; the
    // other mask is black at 0.75.
    EXPECT_NE(mask(ViewTreeLayer::TipsLayer)->getComponent<Empty4Raycast>(), nullptr);
    EXPECT_EQ(mask(ViewTreeLayer::TipsLayer)->getComponent<engine::Image>(), nullptr);
    auto* image = mask(ViewTreeLayer::FirstLayer)->getComponent<engine::Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_FLOAT_EQ(image->color().a, 0.75f);
    EXPECT_FLOAT_EQ(image->color().r, 0);
}

TEST_F(ViewTreeTest, HidingAMaskThatNeverExistedBuildsNothing) {
    tree->SetMask(ViewTreeLayer::SecondLayer, false);
    EXPECT_EQ(tree->transform()->childCount(), 0u);
}

TEST_F(ViewTreeTest, ReshownMaskGoesBackBelowNewContent) {
    tree->SetMask(ViewTreeLayer::ThirdLayer, true);
    GameObject* layer = tree->GetLayer(ViewTreeLayer::ThirdLayer);
    auto* panel = GameObject::create("Panel");
    // The panel is added after the mask and so lies above it. Showing the mask again must move it
    // back to index 0, and a count of 2 proves the old mask was reused.
    panel->transform()->setParent(layer->transform(), false);
    tree->SetMask(ViewTreeLayer::ThirdLayer, false);
    EXPECT_FALSE(mask(ViewTreeLayer::ThirdLayer)->activeSelf());
    tree->SetMask(ViewTreeLayer::ThirdLayer, true);
    EXPECT_EQ(layer->transform()->child(0)->gameObject()->name(), "mask");
    EXPECT_EQ(layer->transform()->childCount(), 2u);
}

TEST_F(ViewTreeTest, ScreenLockHoldsTheLoadingMaskWhileAnyKeyIsHeld) {
    // Needs the mask to exist already, so it is called only after a lock has built it.
    auto shown = [&] { return mask(ViewTreeLayer::LoadingLayer)->activeSelf(); };
    tree->LockScreen(true, "a");
    tree->LockScreen(true, "b");
    tree->LockScreen(false, "a");
    EXPECT_TRUE(shown());
    tree->LockScreen(false, "b");
    EXPECT_FALSE(shown());

    tree->LockScreen(true, "a");
    // Keys are held, not counted: locking twice with "a" takes one unlock.
    tree->LockScreen(true, "a");
    tree->LockScreen(false, "a");
    EXPECT_FALSE(shown());

    // The mask is shown here without any key, so releasing an unknown key finds none held and
    // hides it.
    tree->SetMask(ViewTreeLayer::LoadingLayer, true);
    tree->LockScreen(false, "never held");
    EXPECT_FALSE(shown());
}

TEST(QOR_PopupUtilTest, DepthsGrowByFive) {
    // The depth counter is static, so it must be reset for the first value to be 0 + 5.
    QOR_PopupUtil::reset();
    EXPECT_EQ(QOR_PopupUtil::getNewDepth(), 5);
    EXPECT_EQ(QOR_PopupUtil::getNewDepth(), 10);
}

TEST_F(ViewTreeTest, TheGuideLayerTakesTheScriptsSortingOrder) {
    // By its number the guide layer, layer 4, would sort at 4 - 3 = 1; the given order replaces
    // that.
    tree->SetGuideLayerOrder(12);
    auto* canvas = tree->GetLayer(ViewTreeLayer::GuideLayer)->getComponent<engine::Canvas>();
    EXPECT_TRUE(canvas->overrideSorting());
    EXPECT_EQ(canvas->sortingOrder(), 12);
    // A guide layer that lost its canvas gets one that sorts on its own again.
    engine::Object::destroyImmediate(canvas);
    tree->SetGuideLayerOrder(7);
    canvas = tree->GetLayer(ViewTreeLayer::GuideLayer)->getComponent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(canvas->overrideSorting());
    EXPECT_EQ(canvas->sortingOrder(), 7);
    // The other layers keep theirs.
    EXPECT_EQ(
        tree->GetLayer(ViewTreeLayer::ThirdLayer)->getComponent<engine::Canvas>()->sortingOrder(),
        0);
}

TEST_F(ViewTreeTest, TheCamerasAreTheUiChildAndTheMainCameraFoundByName) {
    struct Case {
        const char* what;
        bool uiChild, mainCamera;
    };
    for (const Case& c : {Case{"both", true, true}, Case{"none", false, false},
                          Case{"only the UI camera", true, false}}) {
        auto* root = GameObject::create("Root");
        engine::Camera* ui = nullptr;
        if (c.uiChild) {
            auto* child = GameObject::create("UICamera");
            child->transform()->setParent(root->transform(), false);
            ui = child->addComponent<engine::Camera>();
        }
        engine::Camera* main = nullptr;
        if (c.mainCamera) main = GameObject::create("Main Camera")->addComponent<engine::Camera>();
        // Added after the cameras, so they can be found whenever the tree looks for them.
        auto* made = root->addComponent<ViewTree>();
        EXPECT_EQ(made->UICamera(), ui) << c.what;
        EXPECT_EQ(made->MainCamera(), main) << c.what;
        // Removed at once: a "Main Camera" left over from one case would be found by name in the
        // next, where none is expected.
        engine::Object::destroyImmediate(root);
        if (main) engine::Object::destroyImmediate(main->gameObject());
    }
}
