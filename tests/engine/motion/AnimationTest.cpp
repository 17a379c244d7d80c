/*
 * Plays clips on an Animation component and checks which clips run, how their weights move and
 * which events reach the object. The fixture puts an EventLog beside the Animation, and animation
 * events arrive there as named operations that append to `heard`. Time moves in two ways: advance
 * steps the component directly by an exact amount, while frame and frames go through the main
 * loop, which also starts components.
 */
#include <memory>
#include <string>
#include <vector>

#include "engine/motion/Animation.h"
#include "support/EngineTestFixture.h"

using engine::Animation;
using engine::AnimationClip;
using engine::WrapMode;

namespace {

// Notes the animation events its object receives.
class EventLog : public engine::Component {
  public:
    std::vector<std::string> heard;

  protected:
    // Each entry joins the operation and its text, as in "OnStep:left"; an event without text
    // leaves a bare colon, "OnHit:".
    void Awake() override {
        for (const char* name : {"OnStep", "OnHit"})
            registerOperation(name, [this, name](const std::string& text) {
                heard.push_back(std::string(name) + ":" + text);
            });
    }
};

std::shared_ptr<AnimationClip> clip(const char* name, float length, WrapMode mode) {
    auto made = std::make_shared<AnimationClip>();
    made->setName(name);
    made->setLength(length);
    made->setWrapMode(mode);
    return made;
}

class AnimationTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto* object = engine::GameObject::create("hero");
        events = object->addComponent<EventLog>();
        animation = object->addComponent<Animation>();
        walk = clip("walk", 1, WrapMode::Loop);
        walk->addEvent(0.5f, "OnStep", "right");
        // Added after the later event at 0.5 on purpose for the order check: hearing "left" first
        // shows that events are sent by time and not by insertion.
        walk->addEvent(0.25f, "OnStep", "left");
        // Default leaves the choice to the component's own wrap mode, which one test changes to
        // ClampForever.
        attack = clip("attack", 0.5f, WrapMode::Default);
        attack->addEvent(0.3f, "OnHit");
        animation->addClip(walk, "walk");
        animation->addClip(attack, "attack");
    }

    EventLog* events = nullptr;
    Animation* animation = nullptr;
    std::shared_ptr<AnimationClip> walk, attack;
};

}  // namespace

TEST_F(AnimationTest, LoopingClipsSendTheirEventsOnEveryPassInTimeOrder) {
    ASSERT_TRUE(animation->play("walk"));
    EXPECT_FALSE(animation->play("swim"));
    // The first step passes 0.25 and 0.5. The second runs from 0.6 to 1.6 and passes them again at
    // 1.25 and 1.5, giving four entries.
    animation->advance(0.6f);
    animation->advance(1.0f);  // past the end: wraps to 0.6 of the second pass
    EXPECT_EQ(events->heard, (std::vector<std::string>{"OnStep:left", "OnStep:right", "OnStep:left",
                                                       "OnStep:right"}));
    EXPECT_TRUE(animation->isPlaying("walk"));
    // Normalised time keeps counting passes and is not wrapped back to 0.6.
    EXPECT_NEAR(animation->state("walk")->normalizedTime(), 1.6f, 1e-4);
}

TEST_F(AnimationTest, OnceClipsStopAtTheirEndAndThenTheQueueStarts) {
    animation->play("attack");
    animation->playQueued("walk");
    EXPECT_FALSE(animation->isPlaying("walk")) << "waits for the attack";
    frames(10);  // a third of a second
    EXPECT_TRUE(animation->isPlaying("attack"));
    // Twenty frames make about 0.67 s, past the attack's 0.5. The queued walk has then run for at
    // most 0.17 s, short of its first event at 0.25, so OnHit remains the only entry.
    frames(10);
    EXPECT_FALSE(animation->isPlaying("attack"));
    EXPECT_EQ(animation->state("attack")->time(), 0) << "rewound";
    EXPECT_TRUE(animation->isPlaying("walk"));
    EXPECT_EQ(events->heard, std::vector<std::string>{"OnHit:"});

    animation->setWrapMode(WrapMode::ClampForever);  // the attack's own mode is Default
    animation->play("attack", engine::PlayMode::StopAll);
    EXPECT_FALSE(animation->isPlaying("walk"));
    // Four times the clip's length, yet the state still counts as playing, because ClampForever
    // holds the last pose where the earlier run ended and rewound.
    animation->advance(2);
    EXPECT_TRUE(animation->isPlaying("attack")) << "held at its end";
}

TEST_F(AnimationTest, CrossFadesMoveTheWeightsAndEndTheFadedState) {
    animation->play("walk");
    animation->crossFade("attack", 0.2f);
    // The slowed clip does not slow the fade: after 0.1 s of a 0.2 s fade both weights are still
    // expected at one half.
    animation->state("attack")->setSpeed(0.1f);  // keep it running through the fade
    animation->advance(0.1f);
    EXPECT_NEAR(animation->state("walk")->weight(), 0.5f, 1e-4);
    EXPECT_NEAR(animation->state("attack")->weight(), 0.5f, 1e-4);
    animation->advance(0.1f);
    EXPECT_FALSE(animation->isPlaying("walk"));
    EXPECT_NEAR(animation->state("attack")->weight(), 1, 1e-4);
    // One more step after the fade has ended, to show that the walk does not come back.
    animation->advance(0.1f);
    EXPECT_FALSE(animation->isPlaying("walk")) << "faded out for good";
}

TEST_F(AnimationTest, TheDefaultClipPlaysOnStartAndCopiesKeepTheirClips) {
    animation->setClip(walk);
    // Playback by default begins when the component starts, which needs a pass of the main loop
    // and not just setClip.
    frame();
    EXPECT_TRUE(animation->isPlaying("walk"));
    auto* copy = engine::GameObject::instantiate(*animation->gameObject());
    auto* copied = copy->getComponent<Animation>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->getClipCount(), 2);
    // The copy shares the clip object itself but has its own set of states, so removing "walk"
    // from the original below leaves the copy with both clips.
    EXPECT_EQ(copied->state("walk")->clip(), walk);
    animation->removeClip("walk");
    EXPECT_EQ(animation->state("walk"), nullptr);
    EXPECT_EQ(copied->getClipCount(), 2);
    animation->stop();
    EXPECT_FALSE(animation->isPlaying());
}

TEST_F(AnimationTest, ClipsOfAStateMachineAssetPlayWithTheirEvents) {
    auto machine = engine::AnimatorController::fromText(R"({
      "clips": [{"name": "run", "length": 0.4, "loop": true,
                 "events": [{"time": 0.2, "function": "OnStep", "string": "pad"}]},
                {"name": "fall", "length": 1.0}],
      "layers": [{"name": "Base Layer", "default": "run", "states": [{"name": "run", "clip": "run"}]}]
    })",
                                                        "test machine");
    ASSERT_TRUE(machine);
    auto* object = engine::GameObject::create("runner");
    auto* log = object->addComponent<EventLog>();
    auto* player = object->addComponent<Animation>();
    // Takes over both clips and makes the one behind the layer's default state, "run", the default
    // clip. The "loop" flag becomes the wrap mode: true gives Loop, and leaving it out gives Once.
    player->addClips(*machine);
    EXPECT_EQ(player->getClipCount(), 2);
    ASSERT_TRUE(player->clip());
    EXPECT_EQ(player->clip()->name(), "run");
    EXPECT_EQ(player->state("run")->wrapMode(), WrapMode::Loop);
    EXPECT_EQ(player->state("fall")->wrapMode(), WrapMode::Once);
    frames(27);  // played on start, 0.9 s: two passes and a quarter
    // "pad" falls at 0.2 s and 0.6 s; the next would be at 1.0 s, after the 0.9 s played.
    EXPECT_EQ(log->heard, (std::vector<std::string>{"OnStep:pad", "OnStep:pad"}));
}
