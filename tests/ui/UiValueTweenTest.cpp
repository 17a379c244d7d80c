/*
 * Checks the tweens that drive a number, a size, a material colour or an image's fill. Some tests
 * call Sample or set the value directly, which shows a single step without any time passing.
 * Others start a tween with Begin or DoRollFillAmount and run frames until it has landed and
 * disabled itself. A duration of 0 skips the frames: the end value is set within Begin.
 */
#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "support/UiFixture.h"
#include "ui/TweenFillAmount.h"
#include "ui/TweenMaterialColor.h"
#include "ui/TweenNumber.h"
#include "ui/TweenResize.h"

using engine::Color;
using engine::Vector2;

class UiValueTweenTest : public UiTest {};

TEST_F(UiValueTweenTest, NumberShowsTheTruncatedValueInItsFormatOrMovesASlider) {
    auto* text = add<engine::Text>("Count", {0, 0, 100, 20});
    auto* tween = text->gameObject()->addComponent<TweenNumber>();
    tween->sFormat = "Lv.{0}";
    // The default range is 1 to 100, so halfway is 1 + 0.5 * 99 = 50.5. The label drops the
    // fraction and shows 50, while value() keeps it.
    tween->Sample(0.5f, false);
    EXPECT_EQ(text->text(), "Lv.50");
    EXPECT_FLOAT_EQ(tween->value(), 50.5f);

    auto* slider = add<engine::Slider>("Bar", {0, 0, 100, 20});
    // The range has to be widened first, or the slider would hold the end value of 100 down to its
    // maximum.
    slider->setMaxValue(200);
    auto* moving = slider->gameObject()->addComponent<TweenNumber>();
    moving->Sample(1, true);
    EXPECT_FLOAT_EQ(slider->value(), 100);

    // With neither a text nor a slider on the object there is nowhere to store the 30, so the
    // value reads 0.
    auto* bare = add<engine::GameObject>("Bare", {0, 0, 10, 10})->addComponent<TweenNumber>();
    bare->value(30);
    EXPECT_FLOAT_EQ(bare->value(), 0);
}

TEST_F(UiValueTweenTest, ResizeGrowsAboutThePivot) {
    auto* object = add<engine::GameObject>("Box", {0, 0, 100, 50});
    auto* rt = engine::RectTransform::of(object);
    // This pivot is the top-left corner. Going from 100 by 50 to 200 by 80 must therefore move the
    // right edge by 100 and the bottom edge down by 30.
    rt->setPivot({0, 1});
    auto before = rt->worldCorners();
    auto* tween = object->addComponent<TweenResize>();
    tween->from = {100, 50};
    tween->to = {200, 80};
    tween->Sample(1, true);
    auto after = rt->worldCorners();
    // Corners from the bottom left, clockwise: the top-left one stays.
    EXPECT_FLOAT_EQ(after[1].x, before[1].x);
    EXPECT_FLOAT_EQ(after[1].y, before[1].y);
    // Index 0 is the bottom-left corner, 1 the top-left and 2 the top-right.
    EXPECT_FLOAT_EQ(after[2].x - before[2].x, 100);
    EXPECT_FLOAT_EQ(before[0].y - after[0].y, 30);
    EXPECT_EQ(tween->value(), (Vector2{200, 80}));
}

TEST_F(UiValueTweenTest, MaterialColourReachesSharedMaterialsAndNothingWithoutARenderer) {
    auto* object = engine::GameObject::create("Model");
    auto* renderer = object->addComponent<engine::MeshRenderer>();
    auto material = std::make_shared<engine::Material>(nullptr, "m");
    renderer->setSharedMaterial(material);
    // The shared material itself is changed, in its main colour and its "_TintColor" alike, so
    // every renderer that uses it would change as well.
    auto* tween = TweenMaterialColor::Begin(object, 0, Color{1, 0, 0, 1});
    EXPECT_EQ(material->color(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(material->getColor("_TintColor"), (Color{1, 0, 0, 1}));
    EXPECT_FALSE(tween->enabled());

    auto* empty = engine::GameObject::create("Empty");
    engine::GameObject::create("Child")->transform()->setParent(empty->transform());
    auto* none = empty->addComponent<TweenMaterialColor>();
    EXPECT_EQ(none->value(), Color::black());
    // Without a renderer the write is dropped and the value still reads black.
    none->value(Color{0, 1, 0, 1});
    EXPECT_EQ(none->value(), Color::black());
}

TEST_F(UiValueTweenTest, MaterialColourOfChildrenUsesTheirOwnInstances) {
    auto* parent = engine::GameObject::create("Group");
    auto* child = engine::GameObject::create("Part");
    child->transform()->setParent(parent->transform());
    auto* renderer = child->addComponent<engine::MeshRenderer>();
    auto shared = std::make_shared<engine::Material>(nullptr, "s");
    renderer->setSharedMaterial(shared);
    auto* tween = parent->addComponent<TweenMaterialColor>();
    tween->includeChild = true;
    tween->value(Color{0, 0, 1, 1});
    // With includeChild set, the child's renderer gets a material of its own: the shared one stays
    // white, and sharedMaterial() now returns the coloured instance.
    EXPECT_EQ(shared->color(), Color::white());
    EXPECT_EQ(renderer->sharedMaterial()->color(), (Color{0, 0, 1, 1}));
}

TEST_F(UiValueTweenTest, FillRollsFromTheStartAtOnceToTheEnd) {
    auto* image = add<engine::Image>("Hp", {0, 0, 100, 10});
    image->setType(engine::ImageType::Filled);
    auto* tween = image->gameObject()->addComponent<TweenFillAmount>();
    tween->duration = 0.5f;
    // The start value is applied within this call, before any frame runs, so the bar does not show
    // its old fill first.
    tween->DoRollFillAmount(0.8f, 0.3f);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.8f);
    frames(30);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.3f);
    EXPECT_FALSE(tween->enabled());
}

TEST_F(UiValueTweenTest, BeginWithoutDurationLandsAtOnceAndDisables) {
    auto* image = add<engine::Image>("Hp", {0, 0, 100, 10});
    // Differs from both targets below, so each reading must come from a Begin.
    image->setFillAmount(0.9f);
    auto* tween = TweenFillAmount::Begin(image->gameObject(), 0, 0.25f);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.25f);
    EXPECT_FALSE(tween->enabled());
    // A second Begin on the same object, now with a duration, leaves the tween enabled; the 40
    // frames are enough for its time of 1.
    auto* rolling = TweenFillAmount::Begin(image->gameObject(), 1, 0.75f);
    EXPECT_TRUE(rolling->enabled());
    frames(40);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.75f);
}
