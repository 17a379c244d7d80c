/*
 * Exercises a tween that lives on an object as a component and advances with the engine's frames.
 * A small subclass turns the factor it is handed into a number and records the finished flag, so
 * the tests can see what the base class passes down. Begin finds or adds the component and sets
 * its duration; the options are then set before the next frame runs.
 */
#include <cmath>
#include <vector>

#include "engine/motion/TweenComponent.h"
#include "support/EngineTestFixture.h"

using engine::TweenComponent;

namespace {

// Tweens a number from `from` to `to` and notes each update.
class NumberTween : public TweenComponent {
  public:
    // The -1 lies outside the 0 to 10 range, so a value still at -1 shows that no update has been
    // made.
    float from = 0, to = 10, value = -1;
    std::vector<bool> finishedFlags;

    void SetStartToCurrentValue() override { from = value; }

  protected:
    void OnUpdate(float factor, bool isFinished) override {
        value = from + (to - from) * factor;
        finishedFlags.push_back(isFinished);
    }
};

class TweenComponentTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        object = engine::GameObject::create("bar");
    }
    void quarter(int count = 1) {
        for (int i = 0; i < count; ++i) frame(0.25);
    }
    engine::GameObject* object = nullptr;
};

}  // namespace

TEST_F(TweenComponentTest, PlayOnceAfterTheDelayThenDisableAndFinish) {
    auto* tween = TweenComponent::Begin<NumberTween>(object, 1);
    tween->startDelay = 0.5f;
    int finished = 0;
    tween->onFinished.push_back([&] { ++finished; });
    quarter();  // the component starts and runs its first quarter of the delay
    EXPECT_EQ(tween->value, -1);
    quarter();
    EXPECT_EQ(tween->value, 0);  // the delay is over
    quarter();
    EXPECT_NEAR(tween->value, 2.5f, 1e-4f);
    // Together with the quarter before, this makes the full second after the delay. The last
    // update carries the finished flag, then the component disables itself, which is why the extra
    // frame below does not call onFinished again.
    quarter(3);
    EXPECT_EQ(tween->value, 10);
    EXPECT_TRUE(tween->finishedFlags.back());
    EXPECT_FALSE(tween->enabled());
    EXPECT_EQ(finished, 1);
    quarter();
    EXPECT_EQ(finished, 1);
}

TEST_F(TweenComponentTest, LoopAndPingPongStyles) {
    struct Case {
        TweenComponent::Style style;
        std::vector<float> values;
    };
    const Case cases[] = {
        {TweenComponent::Style::Loop, {5, 10, 5, 10}},  // a cycle's end shows the end value
        {TweenComponent::Style::PingPong, {5, 10, 5, 0}},
    };
    for (const auto& c : cases) {
        // Both cases use one object, so the second Begin returns the first case's component,
        // rewound to factor 0.
        auto* tween = TweenComponent::Begin<NumberTween>(object, 1);
        tween->style = c.style;
        // A frame of no length lets the component start without using up time, so the samples
        // below fall on exact half cycles.
        frame(0);
        std::vector<float> seen;
        for (int i = 0; i < 4; ++i) {
            quarter(2);
            // Rounded to two decimals because the vectors are compared for exact equality.
            seen.push_back(std::round(tween->value * 100) / 100);
        }
        EXPECT_EQ(seen, c.values);
        EXPECT_TRUE(tween->enabled());
    }
}

TEST_F(TweenComponentTest, SampleShapesTheFactorAndRewindSamplesTheStart) {
    auto* tween = object->addComponent<NumberTween>();
    tween->method = TweenComponent::Method::EaseIn;
    tween->Sample(0.5f, false);
    // EaseIn is a quarter of a cosine wave: 1 - cos(pi / 4) is about 0.293, so the value is about
    // 2.93.
    EXPECT_NEAR(tween->value, 10 * (1 - std::cos(3.14159265f / 4)), 1e-3f);
    tween->method = TweenComponent::Method::Curve;
    tween->curve = [](float t) { return t * t; };
    // The factor 2 becomes 1 before the curve sees it; squared unclamped it would give 4 and a
    // value of 40.
    tween->Sample(2, true);  // clamped first
    EXPECT_EQ(tween->value, 10);

    tween->method = TweenComponent::Method::Linear;
    tween->from = 8;
    tween->to = 3;
    // The beginning depends on the direction: factor 0 gives 8 when playing forwards, factor 1
    // gives 3 after Play(false).
    tween->ResetToBeginning();
    EXPECT_EQ(tween->value, 8);
    tween->Play(false);  // backwards from the end
    tween->ResetToBeginning();
    EXPECT_EQ(tween->value, 3);
}

TEST_F(TweenComponentTest, BeginReusesTheObjectsTween) {
    auto* first = TweenComponent::Begin<NumberTween>(object, 2);
    quarter(3);
    // Called 0.75 s into a 2 s run, this rewinds the same component and shortens it, so two
    // quarters finish it. A null object yields null.
    auto* second = TweenComponent::Begin<NumberTween>(object, 0.5f);
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->factor(), 0);
    quarter(2);
    EXPECT_EQ(second->value, 10);
    EXPECT_FALSE(second->enabled());
    EXPECT_EQ(TweenComponent::Begin<NumberTween>(nullptr, 1), nullptr);
}
