/*
 * Checks how actions become the "action" parameter of an entity's state machine and how the
 * machine reports back. SetAction combines the action with the ride state, writes it to the body
 * when it changed or is forced, and passes standing and walking on to mount and wing. In the other
 * direction, clip events and clip ends count plays and bring the entity back to standing. Tests
 * that need playback advance the clock and run frames by hand, because setting a parameter does
 * not move time.
 */
#include "entities/core/QOR_AnimatorControl.h"

#include <gtest/gtest.h>

#include "EntityFixture.h"
#include "entities/core/AnimatorAutoSwitch.h"
#include "entities/core/QOR_AnUtil.h"
#include "entities/living/AnimalPlayer.h"

namespace {

using entities::EntityTest;

class AnimatorControlTest : public EntityTest {
  protected:
    // A monster whose body has loaded with the fixture state machine.
    std::shared_ptr<AnimalPlayer> animated(std::int64_t id) {
        auto thing = ThingUtil::instance().addAnimal(monster(id));
        loadBodies();
        EXPECT_NE(thing->avatar(), nullptr);
        // The member refers to the entity animated last, so a test with two entities has to keep
        // the first pointer itself.
        animator = animate(*thing);
        return thing;
    }
    // Frames of the engine: the state machines advance and listeners run.
    static void play(double seconds, int frames = 1) {
        // The time is split evenly, so play(0.6, 3) runs three frames of 0.2 s. The clock moves
        // before each frame, so that the frame sees the new time.
        for (int i = 0; i < frames; ++i) {
            engine::Time::advanceManualClock(seconds / frames);
            engine::MainLoop::runFrame();
        }
    }
    // A second model with its own state machine (mount or wing).
    static engine::Animator* rideModel() {
        // Each call parses its own controller, so parameters written to a mount do not show up on
        // a wing or on the body.
        auto* go = engine::GameObject::create("ride");
        auto* ride = go->addComponent<engine::Animator>();
        ride->setController(engine::AnimatorController::fromText(entities::kController, "ride"));
        return ride;
    }

    engine::Animator* animator = nullptr;
};

TEST_F(AnimatorControlTest, TheRideStateGivesTheCombinedValue) {
    auto thing = animated(1);
    QOR_AnimatorControl& control = *thing->animationControl();
    struct Case {
        RideState ride;
        std::int32_t action, roleState, value;
    };
    // On a mount the values fit roleState * 10000 + action: 2 * 10000 + 1 = 20001, and 0 for 0 and
    // 0. Swimming gives 30001 although roleState is 0, so its 30000 comes from the ride state.
    // Sitting yields 4001 for either action. On a sword walking turns into standing, while action
    // 2 is kept.
    const Case cases[] = {{RideState::None, 1, 2, 1},   {RideState::Mount, 1, 2, 20001},
                          {RideState::Mount, 0, 0, 0},  {RideState::Swim, 1, 0, 30001},
                          {RideState::Sit, 2, 0, 4001}, {RideState::Sit, 1, 0, 4001},
                          {RideState::Sword, 1, 0, 0},  {RideState::Sword, 2, 0, 2}};
    for (const Case& c : cases) {
        thing->setRideState(c.ride);
        // Forced, so that a case whose value equals the one before, such as the second 4001, is
        // still written.
        control.SetAction(c.action, c.roleState, true, false);
        EXPECT_EQ(control.GetPlayerAction(), c.value)
            << static_cast<int>(c.ride) << " " << c.action;
    }
}

TEST_F(AnimatorControlTest, OnlyChangesAreWrittenUnlessForced) {
    auto thing = animated(1);
    QOR_AnimatorControl& control = *thing->animationControl();
    control.SetAction(1, 0, false, false);
    // Repeats the same value without force, so bodyWrites stays at 1.
    control.SetAction(1, 0, false, false);
    EXPECT_EQ(control.bodyWrites, 1);
    control.SetAction(1, 0, true, false);
    EXPECT_EQ(control.bodyWrites, 2);
    control.SetAction(0, 0, false, false);
    EXPECT_EQ(control.bodyWrites, 3);
    EXPECT_EQ(animator->getInteger("action"), 0);
}

TEST_F(AnimatorControlTest, MountAndWingFollowStandingAndWalking) {
    auto thing = animated(1);
    QOR_AnimatorControl& control = *thing->animationControl();
    engine::Animator* mount = rideModel();
    engine::Animator* wing = rideModel();
    thing->setRideState(RideState::Mount);
    control.SetAction(1, 2, false, false);
    // The action was set before the models were attached, and no SetAction follows before the
    // checks. Attaching a model must therefore hand it the current action at once, or it would
    // stand still until the next change.
    control.SetMount(mount->gameObject());
    control.SetWing(wing->gameObject());
    // The mount gets the plain action, the wing the combined value.
    EXPECT_EQ(mount->getInteger("action"), 1);
    EXPECT_EQ(wing->getInteger("action"), 20001);
    EXPECT_EQ(animator->getInteger("action"), 20001);
    // Attacks leave the mount and the wing as they are.
    control.SetAction(2, 2, false, false);
    EXPECT_EQ(mount->getInteger("action"), 1);
    EXPECT_EQ(wing->getInteger("action"), 20001);
    // A flying sword carries no mount animation.
    thing->setRideState(RideState::Sword);
    control.SetAction(0, 2, false, false);
    EXPECT_EQ(mount->getInteger("action"), 1);
    // The wing still follows on a sword, unlike the mount, which keeps the 1 from before.
    EXPECT_EQ(wing->getInteger("action"), 0);
    control.removeMount();
    control.removeWing();
    // The wing object still exists after removal, so its unchanged 0 shows that even a forced
    // write no longer reaches it.
    control.SetAction(1, 2, true, false);
    EXPECT_EQ(wing->getInteger("action"), 0);
}

TEST_F(AnimatorControlTest, WithoutAStateMachineNothingIsWrittenAndActionsEnd) {
    auto thing = ThingUtil::instance().addAnimal(monster(1));
    // Built with a null animator, as for an entity whose body has not loaded. Actions then report
    // as ended at once, so code waiting for the end of one does not wait forever.
    QOR_AnimatorControl control(nullptr, *thing);
    control.SetAction(1, 0, true, false);
    EXPECT_EQ(control.bodyWrites, 0);
    EXPECT_EQ(control.GetPlayerAction(), 0);
    EXPECT_TRUE(control.iaActionEnd());
}

TEST_F(AnimatorControlTest, StopAtFreezesTheBody) {
    auto thing = animated(1);
    // The state is given by its name hash and the position as a fraction, so 0.5 is halfway
    // through the clip. The action parameter is set to match, and the speed of 0 holds the pose.
    // The checks run without a frame in between, so the state has to be entered at once.
    thing->animationControl()->stopAt(engine::AnimatorController::stringToHash("walk"), 0.5f);
    EXPECT_EQ(animator->getInteger("action"), 1);
    EXPECT_EQ(animator->speed(), 0);
    EXPECT_TRUE(animator->currentStateInfo(0).isName("walk"));
    EXPECT_FLOAT_EQ(animator->currentStateInfo(0).normalizedTime, 0.5f);
}

TEST_F(AnimatorControlTest, TheHeroSitTimerFollowsIdlingAndWalking) {
    QOR_ConfigManager::getInstance().putTable(
        "global_cfg", {{"role_heroseat_open_lv", {{"IntegerValue", "10"}}}});
    auto hero = makeHero(100);
    // Level 20 is above the seat level of 10 set in the table. The record borrows the model m1
    // before loadBodies runs, and the assertion below stops the test if no body came of it.
    hero->data()->lvl(20);
    hero->data()->srcCid("m1");
    hero->data()->category("monster");
    hero->data()->modelSrc("m1");
    loadBodies();
    ASSERT_NE(hero->animationControl(), nullptr);
    auto timer = QOR_FrameTimerManager::getInstance("default");
    // Bound to the same object and method as the timer's own entry, which lets hasFunction find
    // it.
    const auto sitTimer = engine::Delegate<void()>::bind(hero.get(), &RolePlayer::onResetSit);
    QOR_AnimatorControl& control = *hero->animationControl();
    // Walking comes first so that standing is a real change; an unforced call with the same action
    // could pass without effect. The later steps go back to walking for the same reason.
    control.SetAction(1, 0, false, false);
    control.SetAction(0, 0, false, false);
    EXPECT_TRUE(timer->hasFunction(sitTimer));
    control.SetAction(1, 0, false, false);
    EXPECT_FALSE(timer->hasFunction(sitTimer));
    // A hero with a mount must not start the timer, although its level is high enough.
    hero->usData()->mountsData = 1;
    control.SetAction(0, 0, false, false);
    EXPECT_FALSE(timer->hasFunction(sitTimer));
    // Below the seat level the hero never sits.
    hero->usData()->mountsData = 0;
    hero->data()->lvl(5);
    control.SetAction(1, 0, false, false);
    control.SetAction(0, 0, false, false);
    EXPECT_FALSE(timer->hasFunction(sitTimer));
}

TEST_F(AnimatorControlTest, Idle2GoesBackToStandingOnceItsClipHasPlayed) {
    auto thing = animated(1);
    // Written straight to the state machine and not through SetAction, so the return to 0 has to
    // come from watching the playing state.
    animator->setInteger("action", 7);
    play(0.1);
    EXPECT_TRUE(animator->currentStateInfo(0).isName("idle2"));
    EXPECT_EQ(animator->getInteger("action"), 7);
    // Brings the total to 0.7 s. The check after 0.1 s shows that the action is not cut short
    // while the clip still plays.
    play(0.6, 3);
    EXPECT_EQ(animator->getInteger("action"), 0);
}

TEST_F(AnimatorControlTest, ClipEventsAndClipEndsReachTheEntity) {
    auto thing = animated(1);
    ASSERT_NE(thing->animationListener.get(), nullptr);
    EXPECT_EQ(thing->animationListener->player, thing.get());
    int exits = 0;
    thing->animationListener->onExitAnimation = [&exits] { ++exits; };
    // Walking twice, then standing; each walk's event and end count one play.
    thing->forceUpdate(1, false, 2, 0, false);
    // Three steps of 0.15 s bring the first play to its end: one exit is reported and the entity
    // is still walking, as a second play is due.
    play(0.45, 3);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(thing->curAction(), 1);
    play(0.3, 3);
    // The clip's end, seen by the listener's own frame check, is the second play.
    EXPECT_EQ(thing->curAction(), 0);
    EXPECT_EQ(animator->getInteger("action"), 0);
}

// Uses a plain object with no entity behind it, so the component has to find the animator on its
// own object.
TEST_F(AnimatorControlTest, AutoSwitchDrivesModelsThatAreNoEntity) {
    auto* go = engine::GameObject::create("flag");
    auto* model = go->addComponent<engine::Animator>();
    model->setController(engine::AnimatorController::fromText(entities::kController, "flag"));
    auto* autoSwitch = go->addComponent<AnimatorAutoSwitch>();
    std::vector<std::int32_t> seen;
    autoSwitch->onSwitchStateCallBack = [&](engine::GameObject* from, std::int32_t state) {
        EXPECT_EQ(from, go);
        seen.push_back(state);
    };
    autoSwitch->SwitchState(1);
    // A message carries its argument as text, so "7" is converted to the number 7. The text "x" is
    // no number: it neither changes the action nor runs the callback, so seen holds just 1 and 7.
    EXPECT_TRUE(go->sendMessage("SwitchState", "7"));
    go->sendMessage("SwitchState", "x");
    EXPECT_EQ(model->getInteger("action"), 7);
    EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 7}));
}

TEST_F(AnimatorControlTest, NamingHelpers) {
    EXPECT_EQ(QOR_AnUtil::getDefaultCId(3, 2), "role2");
    EXPECT_EQ(QOR_AnUtil::getDefaultModelId(1, 1), "role1");
    // A negative id keeps its sign after the underscore.
    EXPECT_EQ(QOR_AnUtil::getThingId(4, -12), "4_-12");
    // A suffix is an underscore and exactly one lower-case letter at the end of the name. An
    // upper-case letter, two letters or a missing underscore give an empty result, and a name may
    // consist of the suffix alone, as "_z" does.
    const std::pair<const char*, const char*> suffixes[] = {
        {"body_a", "_a"}, {"body_A", ""}, {"body_ab", ""}, {"_z", "_z"}, {"a", ""}, {"", ""}};
    for (const auto& [name, suffix] : suffixes)
        EXPECT_EQ(QOR_AnUtil::SuffixOfRes(name), suffix) << name;
}

}  // namespace
