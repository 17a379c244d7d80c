/*
 * Follows a single effect from its row settings through loading, placing and showing its model to
 * disposal. A request made with playActionEffect() is only collected; a step() turns it into a
 * showing effect, and load() then completes its model, so the tests keep that order. Disposal
 * returns the effect object to the manager's pool and parks the model with the loader, from where
 * the next showing takes both again. Two cases end without a visible model: an owner without a
 * body and an exhausted instance limit.
 */
#include "combat/effects/QOR_EffectBase.h"

#include <gtest/gtest.h>

#include "combat/EffectFixture.h"
#include "core/QOR_Direction2D.h"
#include "engine/core/Quaternion.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

class EffectBaseTest : public effects::EffectTest {
  protected:
    // One effect of the id on the hero, shown once its model has loaded.
    std::shared_ptr<QOR_EffectBase> shown(const std::string& id) {
        // The three calls must stay in this order, because the effect object appears with the step
        // and its model with the load. The result is the newest entry of the showing list.
        manager().playActionEffect(hero, id, 0, 0, nullptr);
        step();
        load();
        return manager().showingList.back();
    }
    static bool near(Vector3 a, Vector3 b) { return (a - b).magnitude() < 1e-4f; }
};

TEST_F(EffectBaseTest, TheRowsSettingsAreFixedAtConstructionWithTheirDefaults) {
    QOR_SkillEffect quick("quick");
    // These are the values of a row that leaves the settings out. The model name, by contrast,
    // comes from the row and differs from the id.
    EXPECT_EQ(quick.recovery, 45);
    EXPECT_EQ(quick.hang, 0);
    EXPECT_EQ(quick.limitNum, -1);
    EXPECT_EQ(quick._deriction, 0);
    EXPECT_EQ(quick.epath, "fx_hit");
    EXPECT_EQ(quick.effectPath(), "effects/fight/fx_hit");
    QOR_SkillEffect capped("capped");
    EXPECT_EQ(capped.limitNum, 1);
    EXPECT_EQ(capped.recovery, 500);
    // Without a row the id names the model.
    QOR_SkillEffect unknown("fx_none");
    EXPECT_EQ(unknown.epath, "fx_none");
    EXPECT_EQ(unknown.recovery, 45);
}

TEST_F(EffectBaseTest, ALoadedModelShowsItsFightVariantInTheThingContainer) {
    hero->placeAt({2, 3});
    auto effect = shown("hit");
    engine::Transform* model = modelOf(effect);
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->gameObject()->activeSelf());
    EXPECT_EQ(model->parent(), container->transform());
    // The owner's map point (2, 3) becomes x and z of the position, and y is a fixed height.
    EXPECT_TRUE(near(model->localPosition(), {2, -0.1f, 3}));
    EXPECT_TRUE(Quaternion::approximately(model->rotation(),
                                          Quaternion::euler(0, -90, 0) * QOR_Direction2D::RIGHT));
    // The model carries both variants, and showing it in a fight must switch the FIGHT_ part on
    // and the GUI_ part off.
    EXPECT_TRUE(model->find("FIGHT_glow")->gameObject()->activeSelf());
    EXPECT_FALSE(model->find("GUI_glow")->gameObject()->activeSelf());
    // The end is an absolute game time in seconds, here half a second after the model was shown.
    EXPECT_FLOAT_EQ(effect->endTime, static_cast<float>(engine::Time::time()) + 0.5f);
}

TEST_F(EffectBaseTest, HangModesPlaceTheModelOnOrBesideTheOwner) {
    hero->placeAt({2, 3});
    struct Case {
        const char* id;
        bool underRoot;
        Vector3 local;
    };
    // The body stands 1 above the root.
    for (const Case& c : {Case{"hang1", true, {0, 3, 0}}, Case{"hang2", true, {0, 2, 0}},
                          Case{"hang3", false, {2, 0.2f, 3}}}) {
        auto effect = shown(c.id);
        engine::Transform* model = modelOf(effect);
        ASSERT_NE(model, nullptr) << c.id;
        // Modes 1 and 2 hang the model under the owner's root, so its local position leaves out
        // the map point (2, 3). Mode 3 puts it in the shared container, where the map point does
        // appear.
        EXPECT_EQ(model->parent(), c.underRoot ? hero->root->transform() : container->transform())
            << c.id;
        EXPECT_TRUE(near(model->localPosition(), c.local)) << c.id;
    }
    // Entry 0 is the hang1 effect, the first one played. Unlike the plain effect above, its
    // rotation has no extra RIGHT turn.
    EXPECT_TRUE(Quaternion::approximately(modelOf(manager().showingList[0])->rotation(),
                                          Quaternion::euler(0, -90, 0)));
}

TEST_F(EffectBaseTest, HangMode4SlidesToTheGroundPointOverHalfASecond) {
    hero->placeAt({2, 3});
    auto effect = shown("hang4");
    engine::Transform* model = modelOf(effect);
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(near(model->localPosition(), {2, 0.2f, 3}));
    // Twenty rounds of 0.05 s make one second, twice the length of the slide, so the check also
    // shows that the model stays at its end point. The clock moves first because each tween step
    // reads the time already passed.
    for (int i = 0; i < 20; ++i) {
        advance(0.05);
        engine::Tweens::step();
    }
    EXPECT_TRUE(near(model->localPosition(), {2, 0.9f, 3}));
}

TEST_F(EffectBaseTest, FacingRuleOneTurnsWithTheOwner) {
    hero->direction = 30;
    auto effect = shown("turned");
    ASSERT_NE(modelOf(effect), nullptr);
    // The owner's direction enters with its sign reversed: 30 turns the model by -30 degrees about
    // the y axis.
    EXPECT_TRUE(Quaternion::approximately(modelOf(effect)->rotation(),
                                          Quaternion::euler(0, -30, 0) * QOR_Direction2D::RIGHT));
}

TEST_F(EffectBaseTest, AnOwnerWithoutBodyLeavesTheEffectHiddenUntilTheSweepAt100Seconds) {
    auto bodiless = std::make_shared<effects::Entity>(8);
    manager().playActionEffect(bodiless, "hit", 0, 0, nullptr);
    step();
    load();
    ASSERT_EQ(manager().showingList.size(), 1u);
    auto effect = manager().showingList[0];
    // The model does load; it is only kept inactive, because there is no body to place it on.
    ASSERT_NE(modelOf(effect), nullptr);
    EXPECT_FALSE(effect->avatar->activeSelf());
    // The steps add up to 99 s and then 100.1 s, one on each side of the limit. The sweep runs on
    // every fifth tick, so five more ticks are sure to include one.
    step(99);
    EXPECT_EQ(manager().showingList.size(), 1u);
    step(1.1);
    steps(5);
    EXPECT_TRUE(manager().showingList.empty());
}

TEST_F(EffectBaseTest, TheInstanceLimitLeavesTheExtraEffectWithoutModelForTheNextSweep) {
    manager().playActionEffect(hero, "capped", 0, 0, nullptr);
    manager().playActionEffect(hero, "capped", 0, 0, nullptr);
    step();
    load();
    ASSERT_EQ(manager().showingList.size(), 2u);
    EXPECT_NE(modelOf(manager().showingList[0]), nullptr);
    EXPECT_EQ(modelOf(manager().showingList[1]), nullptr);
    // An end time of -1 has already passed, so the next sweep removes this entry while the one
    // with a model stays.
    EXPECT_EQ(manager().showingList[1]->endTime, -1);
    steps(6);
    ASSERT_EQ(manager().showingList.size(), 1u);
    EXPECT_NE(modelOf(manager().showingList[0]), nullptr);
}

TEST_F(EffectBaseTest, DisposingWhileTheModelLoadsWithdrawsTheCompletion) {
    manager().playActionEffect(hero, "hit", 0, 0, nullptr);
    step();
    auto effect = manager().showingList[0];
    // The request is looked up before the disposal, which must remove the effect from its
    // requesters. Otherwise the finished load would hand a model to an effect that is already back
    // in the pool.
    auto request = pendingNamed("effects/fight/fx_hit");
    ASSERT_NE(request, nullptr);
    effect->disposeObject();
    EXPECT_FALSE(request->hasRequesters());
    load();
    EXPECT_EQ(modelOf(effect), nullptr);
    EXPECT_EQ(effect->effRes, nullptr);
}

TEST_F(EffectBaseTest, DisposeParksTheModelWithTheLoaderForTheNextShowing) {
    auto effect = shown("hit");
    // Keeps the bare pointer because disposal clears the effect's own reference. The model itself
    // lives on with the loader, so the pointer can still be compared afterwards.
    engine::GameObject* model = effect->avatar.get();
    ASSERT_NE(model, nullptr);
    manager().removeSkillEffect("hit");
    EXPECT_FALSE(model->activeSelf());
    EXPECT_EQ(model->transform()->parent(), nullptr);
    EXPECT_EQ(loader().asset_map.at("effects/fight/fx_hit")->referenceCount("Effect"), 0);
    // The pooled object asks the loader again, which answers from its cache with that model.
    manager().playActionEffect(hero, "hit", 0, 0, nullptr);
    step();
    // Both the effect object and its model are the earlier ones, and no load() is needed this
    // time.
    EXPECT_EQ(manager().showingList.at(0), effect);
    EXPECT_EQ(effect->avatar.get(), model);
    EXPECT_TRUE(model->activeSelf());
}

TEST_F(EffectBaseTest, DisposeWithdrawsItsOwnTimedDispose) {
    auto effect = manager().createSkillEffect("hit");
    auto timer = QOR_FrameTimerManager::getInstance("default");
    timer->add("disposeObject", 50, 1, effect->disposeTimer());
    // The timer finds an entry by its callback, so disposeTimer() must give an equal callback on
    // each call. An entry left behind could dispose the object in the middle of a later showing.
    ASSERT_TRUE(timer->hasFunction(effect->disposeTimer()));
    effect->disposeObject();
    EXPECT_FALSE(timer->hasFunction(effect->disposeTimer()));
    EXPECT_EQ(manager().skillEffectPool["hit"].size(), 1u);
}

}  // namespace
