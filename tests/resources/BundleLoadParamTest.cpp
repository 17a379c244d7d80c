/*
 * Exercises a loaded bundle result that makes copies of its models, parks the ones given back in a
 * list per model name and hands those out again. The fixture fills one result by hand from a model
 * bundle, with no loader involved. Tests ask for copies with getSceneObject, return them through
 * giveBack or returnTo, and then look at the parked list, the reference count and instanceNum.
 * Destruction takes effect at the end of a frame, so tests call frame() before checking that a
 * copy is gone.
 */
#include "resources/BundleLoadParam.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/motion/Animator.h"
#include "entities/AnimationListener.h"
#include "resources/ResultFixtures.h"
#include "support/EngineTestFixture.h"

namespace {

using engine::GameObject;
using engine::Ref;

class BundleLoadParamTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        holder = GameObject::create("Things");
        result.url = "models/hero";
        result.fileType = LoadFileType::BUNDLE;
        result.assetbundle = results::modelBundle();
        // A fatal failure in SetUp keeps the test body from running, so no test uses a null
        // bundle.
        ASSERT_NE(result.assetbundle, nullptr);
    }
    // Gives the copy back as an entity body would, under a parent and with its animation off.
    void giveBack(GameObject* copy, const char* model = "hero") {
        // The parent and both switched-off components are what a later getSceneObject has to undo
        // before the copy is usable again.
        copy->transform()->setParent(holder->transform());
        copy->getComponent<engine::Animator>()->setEnabled(false);
        copy->getComponent<AnimationListener>()->setEnabled(false);
        result.returnTo("Thing", model, copy);
    }

    BundleLoadParam result;
    GameObject* holder = nullptr;
};

TEST_F(BundleLoadParamTest, CopiesAreCappedAndReturnedCopiesComeBackAlive) {
    // Two borrows by the same name, so the single giveBack below leaves a count of 1.
    result.getOut("Thing");
    result.getOut("Thing");
    GameObject* first = result.getSceneObject("hero", 2);
    GameObject* second = result.getSceneObject("hero", 2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->name(), "hero");
    EXPECT_TRUE(first->activeSelf());
    EXPECT_EQ(first->transform()->parent(), nullptr);
    EXPECT_EQ(first->transform()->childCount(), 1u);
    // Two copies exist and the cap is 2, so the answer is null and instanceNum stays at 2.
    EXPECT_EQ(result.getSceneObject("hero", 2), nullptr);
    // The cap counts every model of the result together.
    EXPECT_EQ(result.getSceneObject("ghost", 2), nullptr);
    EXPECT_EQ(result.instanceNum(), 2);

    giveBack(first);
    EXPECT_EQ(result.referenceCount("Thing"), 1);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_EQ(first->transform()->parent(), nullptr);
    ASSERT_EQ(result.getStruct("hero").list.size(), 1u);

    // The cap is already reached, yet this succeeds: reusing a parked copy makes no new instance.
    GameObject* again = result.getSceneObject("hero", 2);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(again->activeSelf());
    EXPECT_TRUE(again->getComponent<engine::Animator>()->enabled());
    EXPECT_TRUE(again->getComponent<AnimationListener>()->enabled());
    EXPECT_EQ(result.instanceNum(), 2);
    EXPECT_TRUE(result.getStruct("hero").list.empty());
}

TEST_F(BundleLoadParamTest, CopiesDestroyedWhileParkedAreSkipped) {
    // With -1 there is no cap; this test makes four copies in all.
    GameObject* first = result.getSceneObject("hero", -1);
    GameObject* second = result.getSceneObject("hero", -1);
    GameObject* third = result.getSceneObject("hero", -1);
    giveBack(first);
    giveBack(second);
    giveBack(third);
    engine::Object::destroy(first);
    frame();
    // Still going away at the end of this frame: not handed out either.
    engine::Object::destroy(second);
    EXPECT_EQ(result.getSceneObject("hero", -1), third);
    // The parked list is used up by now, so a new copy is made. The count becomes 3 + 1 = 4, as
    // destroyed copies are not subtracted.
    GameObject* fresh = result.getSceneObject("hero", -1);
    EXPECT_NE(fresh, nullptr);
    EXPECT_NE(fresh, second);
    EXPECT_EQ(result.instanceNum(), 4);
}

TEST_F(BundleLoadParamTest, TheTemplateIsTheMainAssetOrTheNamedModel) {
    EXPECT_EQ(result.getSceneObject("skin", -1), nullptr);
    EXPECT_EQ(result.getSceneObject("missing", -1), nullptr);
    EXPECT_EQ(result.instanceNum(), 0);

    // A main asset wins over the requested name: the copy is made from "ghost" but is called
    // "anyname".
    result.mainAsset = result.assetbundle->load("ghost");
    GameObject* model = result.getSceneObject("anyname", -1);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->name(), "anyname");
    EXPECT_NE(model->getComponent<AnimationListener>(), nullptr);

    // A main asset that is no model gives no copy, whatever the bundle holds.
    result.mainAsset = result.assetbundle->load("notes");
    EXPECT_EQ(result.getSceneObject("hero", -1), nullptr);
    EXPECT_EQ(result.instanceNum(), 1);
}

TEST_F(BundleLoadParamTest, DestroyTakesTheParkedCopiesAlongOnly) {
    GameObject* parked = result.getSceneObject("hero", -1);
    // The Ref reads null once its object is destroyed, which a raw pointer could not show.
    Ref<GameObject> parkedRef(parked);
    Ref<GameObject> handedOut(result.getSceneObject("ghost", -1));
    GameObject* late = result.getSceneObject("hero", -1);
    Ref<GameObject> lateRef(late);
    giveBack(parked);
    result.getOut("Thing");
    result.Destroy();
    frame();
    EXPECT_EQ(parkedRef.get(), nullptr);
    EXPECT_NE(handedOut.get(), nullptr);
    EXPECT_TRUE(result.isDestroyed());
    EXPECT_TRUE(result.getStruct("hero").list.empty());

    // A copy given back after the result went is destroyed rather than parked for nobody.
    result.returnTo("Thing", "hero", late);
    frame();
    EXPECT_EQ(lateRef.get(), nullptr);
    EXPECT_EQ(result.getSceneObject("hero", -1), nullptr);
    // Three copies were made; neither Destroy nor the late return lowers the count.
    EXPECT_EQ(result.instanceNum(), 3);
}

TEST_F(BundleLoadParamTest, ANullCopyOnlyGivesTheReferenceBack) {
    result.getOut("Effect");
    // The reference is dropped before or without parking, so the count returns to zero and the
    // list stays empty.
    result.returnTo("Effect", "hero", nullptr);
    EXPECT_FALSE(result.haveEle());
    EXPECT_TRUE(result.getStruct("hero").list.empty());
}

}  // namespace
