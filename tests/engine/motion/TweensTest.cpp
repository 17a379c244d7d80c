/*
 * Drives single tweens through the fixture's frames and checks where their targets end up. The
 * calls follow one pattern: a factory on Tweens makes a running tween, chained setters adjust it
 * before its first frame, and frames advance it until it ends, is killed or loses its target. The
 * running tweens are shared static state, which the fixture resets around each test, so
 * activeCount and the counts returned by kill can be exact. Later tests deal with ownership: keys,
 * destroyed objects and materials that are let go.
 */
#include <cmath>
#include <vector>

#include "engine/motion/Tweens.h"
#include "engine/render/Material.h"
#include "engine/scene/Object.h"
#include "engine/ui/RectTransform.h"
#include "tests/engine/motion/TweenFixture.h"

using engine::Ease;
using engine::LoopType;
using engine::Tweens;
using engine::Vector3;

namespace {

using TweensTest = TweenFixture;

// Compares by the length of the difference, as interpolated values rarely match bit for bit.
bool nearlyEqual(engine::Vector2 a, engine::Vector2 b) {
    return (a - b).magnitude() < 1e-3f;
}

}  // namespace

TEST_F(TweensTest, PositionFollowsTheEaseAtEachFrame) {
    const Ease eases[] = {Ease::Linear,    Ease::InQuad, Ease::OutCubic,  Ease::InOutSine,
                          Ease::OutBounce, Ease::InBack, Ease::OutElastic};
    for (Ease ease : eases) {
        t->setLocalPosition({0, 0, 0});
        Tweens::localMove(t, {8, 0, 0}, 1).setEase(ease);
        for (float at : {0.25f, 0.5f, 0.75f}) {
            quarter();
            // The expected value comes from Easing itself, so this tests that the tween applies
            // its ease to elapsed time, not the shape of the curve.
            EXPECT_NEAR(x(), 8 * engine::Easing::evaluate(ease, at), 1e-3f)
                << static_cast<int>(ease) << " at " << at;
        }
        quarter();
        // Exact even for curves that overshoot: the last step must land on the target itself.
        EXPECT_EQ(t->localPosition(), (Vector3{8, 0, 0})) << static_cast<int>(ease);
        EXPECT_EQ(Tweens::activeCount(), 0u);
    }
}

TEST_F(TweensTest, TransformPropertiesReachTheirTargets) {
    auto* child = engine::GameObject::create("child")->transform();
    child->setParent(t);
    t->setPosition({10, 0, 0});
    // The target is in world space. With the parent at x = 10 the child has to end at local (2, 4,
    // 0); a tween that wrote local values would miss.
    Tweens::move(child, {12, 4, 0}, 0.5f);
    auto* other = engine::GameObject::create("other")->transform();
    Tweens::scale(other, {2, 2, 2}, 0.5f);
    Tweens::localRotate(child, {0, 0, 90}, 0.5f).setEase(Ease::Linear);
    quarter();
    EXPECT_NEAR(child->localEulerAngles().z, 45, 0.01f);
    quarter();
    EXPECT_EQ(other->localScale(), (Vector3{2, 2, 2}));
    EXPECT_TRUE(Vector3::approximately(child->position(), {12, 4, 0}));
    EXPECT_NEAR(child->localEulerAngles().z, 90, 0.01f);
}

TEST_F(TweensTest, RotationTakesTheShorterWay) {
    // From 350 to 10 is 20 degrees through zero, so halfway is 0. Interpolating the plain numbers
    // would pass through 180.
    t->setLocalEulerAngles({0, 0, 350});
    Tweens::localRotate(t, {0, 0, 10}, 1).setEase(Ease::Linear);
    quarter(2);
    EXPECT_NEAR(t->localEulerAngles().z, 0, 0.01f);
}

TEST_F(TweensTest, DelayHoldsTheStartUntilItEnds) {
    Tweens::localMove(t, {4, 0, 0}, 1).setEase(Ease::Linear).setDelay(0.5f);
    quarter();
    t->setLocalPosition({2, 0, 0});  // moved during the delay: the tween starts from here
    quarter();
    EXPECT_EQ(x(), 2);
    // The start is read when the delay ends, not when the tween is made: half of the way from 2 to
    // 4 is 3, where a start of 0 would give 2.
    quarter(2);
    EXPECT_NEAR(x(), 3, 1e-4f);
}

TEST_F(TweensTest, LoopsOfEachKind) {
    struct Case {
        LoopType type;
        std::vector<float> xs;  // after each half second of a 1 s tween from 0 to 4, 3 loops
    };
    // A restarting loop reads 0 at the end of a pass because the next one has already begun; only
    // the last pass rests on 4. Incremental passes each begin where the one before ended, adding 4
    // every time.
    const Case cases[] = {
        {LoopType::Restart, {2, 0, 2, 0, 2, 4}},
        {LoopType::Yoyo, {2, 4, 2, 0, 2, 4}},
        {LoopType::Incremental, {2, 4, 6, 8, 10, 12}},
    };
    for (const auto& c : cases) {
        // Each case needs an empty tween list and a start of 0, since the incremental case leaves
        // x at 12.
        Tweens::reset();
        t->setLocalPosition({0, 0, 0});
        Tweens::localMove(t, {4, 0, 0}, 1).setEase(Ease::Linear).setLoops(3, c.type);
        std::vector<float> seen;
        for (int i = 0; i < 6; ++i) {
            quarter(2);
            seen.push_back(std::round(x() * 1000) / 1000);
        }
        EXPECT_EQ(seen, c.xs) << static_cast<int>(c.type);
        EXPECT_EQ(Tweens::activeCount(), 0u);
    }
}

TEST_F(TweensTest, InfiniteLoopsRunUntilKilled) {
    auto handle = Tweens::localMove(t, {1, 0, 0}, 0.5f).setLoops(-1);
    // Ten seconds, or twenty passes of half a second, without the tween ending by itself.
    quarter(40);
    EXPECT_TRUE(handle.isActive());
    handle.kill();
    EXPECT_FALSE(handle.isActive());
}

TEST_F(TweensTest, SnappingRoundsToWholeNumbers) {
    float value = 0;
    Tweens::to<float>([&] { return value; }, [&](float v) { value = v; }, 10, 1)
        .setEase(Ease::Linear)
        .setSnapping();
    // 0.33 s gives 3.3, which snaps to 3; 0.04 s more gives 3.7, which snaps to 4. Cutting off the
    // fraction would leave it at 3.
    frame(0.33);
    EXPECT_EQ(value, 3);
    frame(0.04);
    EXPECT_EQ(value, 4);
}

TEST_F(TweensTest, CallbacksRunPerStepAndOnceAtTheEnd) {
    int updates = 0, completions = 0;
    engine::Vector2 value{0, 0};
    Tweens::to<engine::Vector2>([&] { return value; }, [&](engine::Vector2 v) { value = v; },
                                {2, 4}, 1)
        .onUpdate([&] { ++updates; })
        .onComplete([&] { ++completions; });
    // Two frames more than the tween lasts: updates stop at four and completion is not repeated.
    quarter(6);
    EXPECT_EQ(updates, 4);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(value, (engine::Vector2{2, 4}));
}

TEST_F(TweensTest, CompletionCanStartTheNextTween) {
    // The new tween is made while the frame that finished the first one is still being processed,
    // so the list of tweens has to cope with growing at that point.
    Tweens::localMove(t, {1, 0, 0}, 0.5f).onComplete([this] {
        Tweens::localMove(t, {1, 3, 0}, 0.5f).setEase(Ease::Linear);
    });
    quarter(2);
    EXPECT_EQ(t->localPosition(), (Vector3{1, 0, 0}));
    quarter();  // the second tween was made in the last frame and starts now
    EXPECT_NEAR(t->localPosition().y, 1.5f, 1e-4f);
    quarter();
    EXPECT_EQ(t->localPosition(), (Vector3{1, 3, 0}));
}

TEST_F(TweensTest, KillByTargetWithAndWithoutCompleting) {
    auto* other = engine::GameObject::create("other")->transform();
    int completions = 0;
    Tweens::localMove(t, {4, 0, 0}, 1).setEase(Ease::Linear).onComplete([&] { ++completions; });
    Tweens::scale(t, {3, 3, 3}, 1).setLoops(2, LoopType::Incremental);
    Tweens::localMove(other, {4, 0, 0}, 1).setEase(Ease::Linear);
    quarter();

    // Without the second argument the tween stops where it is, at 4 * 0.25 = 1, and the result is
    // the number of tweens killed.
    EXPECT_EQ(Tweens::kill(other), 1);
    // Completing jumps to the end of all loops, not just the current one, and runs onComplete.
    // Both tweens on t are found by their target, whichever property they move.
    EXPECT_EQ(Tweens::kill(t, true), 2);
    EXPECT_EQ(x(), 4);
    EXPECT_EQ(t->localScale(), (Vector3{5, 5, 5}));  // both loops: 1 -> 3 -> 5
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(other->localPosition().x, 1);
    quarter();
    EXPECT_EQ(other->localPosition().x, 1);  // a killed tween never writes again
    EXPECT_EQ(Tweens::activeCount(), 0u);
    EXPECT_EQ(Tweens::kill(t), 0);
}

TEST_F(TweensTest, KillAllAndKillByKeyOfValueTweens) {
    float a = 0, b = 0;
    int key = 0;
    // Value tweens have no object to be found by, so any address can serve as the key. Only the
    // address of key is used; its content plays no part.
    Tweens::to<float>([&] { return a; }, [&](float v) { a = v; }, 1, 1).setTarget(&key);
    Tweens::to<float>([&] { return b; }, [&](float v) { b = v; }, 1, 1);
    EXPECT_EQ(Tweens::kill(&key, true), 1);
    EXPECT_EQ(a, 1);
    // One tween is left, as the first went by its key. No frame has run and killAll does not
    // complete, so b keeps its 0.
    EXPECT_EQ(Tweens::killAll(), 1);
    quarter();
    EXPECT_EQ(b, 0);
}

TEST_F(TweensTest, UnscaledTweensMoveWhileTheGameIsPaused) {
    auto* other = engine::GameObject::create("other")->transform();
    Tweens::localMove(t, {4, 0, 0}, 1).setEase(Ease::Linear).setUnscaledTime();
    Tweens::localMove(other, {4, 0, 0}, 1).setEase(Ease::Linear);
    // Frames still pass with real time, but scaled time stands still: only the unscaled tween gets
    // halfway.
    engine::Time::setTimeScale(0);
    quarter(2);
    EXPECT_NEAR(x(), 2, 1e-4f);
    EXPECT_EQ(other->localPosition().x, 0);
}

TEST_F(TweensTest, DestroyedTargetEndsItsTweensQuietly) {
    int completions = 0;
    auto handle = Tweens::localMove(t, {4, 0, 0}, 1).onComplete([&] { ++completions; });
    quarter();
    engine::Object::destroy(object);
    // Two seconds, well past the tween's end, so a late write or completion would show. The tween
    // drops out without calling onComplete or logging a problem.
    quarter(8);
    EXPECT_FALSE(handle.isActive());
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(problems.empty());
}

TEST_F(TweensTest, MissingTransformIsRefusedWithAHandleThatDoesNothing) {
    // The refused call still returns a handle that accepts further setters, so callers can chain
    // without checking first.
    auto handle = Tweens::move(nullptr, {1, 1, 1}, 1).setEase(Ease::InQuad).setDelay(1);
    EXPECT_FALSE(handle.isActive());
    EXPECT_TRUE(logged("no transform"));
}

TEST_F(TweensTest, PunchesAndShakesStayWithinStrengthAndEndWhereTheyStarted) {
    t->setLocalPosition({1, 2, 3});
    // Strength 2 with elasticity 0.5 limits the swing to 2 above the start and 2 * 0.5 = 1 below
    // it, which the bounds after the loop check.
    Tweens::punchPosition(t, {0, 2, 0}, 1, 6, 0.5f);
    Tweens::shakeRotation(t, 1, {0, 0, 30}, 10, 90);
    float highest = 0, lowest = 0;
    float largestTurn = 0;
    // 41 frames of 0.025 s come to 1.025 s, just past both durations, so both tweens have ended by
    // the checks below.
    for (int i = 0; i < 41; ++i) {
        frame(0.025);
        highest = std::max(highest, t->localPosition().y - 2);
        lowest = std::min(lowest, t->localPosition().y - 2);
        EXPECT_EQ(t->localPosition().x, 1);
        // Euler angles may be read as 350 for a turn of -10; the remainder brings them into -180
        // to 180 so that the size of the turn can be compared.
        float z = std::remainder(t->localEulerAngles().z, 360.0f);
        largestTurn = std::max(largestTurn, std::abs(z));
        EXPECT_NEAR(t->localEulerAngles().x, 0, 1e-3f);
    }
    EXPECT_GT(highest, 1.0f);
    EXPECT_LE(highest, 2.0f + 1e-4f);
    EXPECT_LT(lowest, -0.2f);  // swings back, at half the reach
    EXPECT_GE(lowest, -1.0f - 1e-4f);
    EXPECT_GT(largestTurn, 5.0f);
    EXPECT_LE(largestTurn, 30.0f + 1e-3f);
    EXPECT_EQ(Tweens::activeCount(), 0u);
    EXPECT_TRUE(Vector3::approximately(t->localPosition(), {1, 2, 3}));
    EXPECT_TRUE(engine::Quaternion::approximately(t->localRotation(), {}));
}

TEST_F(TweensTest, ShakeWithLoopsRepeatsAndCanBeCompletedEarly) {
    auto handle = Tweens::shakePosition(t, 1, {1, 1, 0}).setLoops(3);
    // 1.5 s is the middle of the second of three passes, so the position is off the origin and the
    // early completion has something to undo.
    quarter(6);
    EXPECT_TRUE(handle.isActive());
    EXPECT_NE(t->localPosition(), Vector3::zero());
    handle.kill(true);
    EXPECT_TRUE(Vector3::approximately(t->localPosition(), Vector3::zero()));
}

namespace {

// Holds data and a virtual destructor, so it takes up room in front of the Component part of a
// class that lists it first.
struct Labelled {
    virtual ~Labelled() = default;
    int label = 0;
};

// Object is not its first base, so its address differs from the Object inside it.
class Gauge : public Labelled, public engine::Component {
  public:
    float fill = 0;
};

}  // namespace

TEST_F(TweensTest, KillFindsAnOwnerByTheAddressCallersHold) {
    auto* gauge = object->addComponent<Gauge>();
    Tweens::to<float>([gauge] { return gauge->fill; }, [gauge](float v) { gauge->fill = v; }, 1, 1,
                      gauge);
    // A Gauge pointer and an Object pointer to the same gauge differ in value. The owner given to
    // the tween and the one given to kill must be brought to one form before they are compared, or
    // this would return 0.
    EXPECT_EQ(Tweens::kill(gauge, true), 1);
    EXPECT_EQ(gauge->fill, 1);
}

TEST_F(TweensTest, AnchoredPositionsAndMaterialColours) {
    auto* rect = engine::RectTransform::of(object);
    ASSERT_NE(rect, nullptr);
    Tweens::anchorPos(rect, {100, 50}, 1).setEase(Ease::Linear);
    auto material = std::make_shared<engine::Material>(nullptr, "flash");
    material->setColor(engine::Color::white());
    Tweens::color(material, {1, 0, 0, 0}, 1).setEase(Ease::Linear);
    // Halfway, the rectangle has gone from zero to (50, 25), and green from white's 1 towards 0 is
    // at 0.5.
    quarter(2);
    EXPECT_TRUE(nearlyEqual(rect->anchoredPosition(), {50, 25}));
    EXPECT_NEAR(material->color().g, 0.5f, 1e-4f);
    EXPECT_EQ(Tweens::kill(material.get(), true), 1);
    EXPECT_EQ(material->color(), (engine::Color{1, 0, 0, 0}));

    Tweens::color(material, engine::Color::black(), 1);
    // Works only if the tween holds no owning reference; otherwise it would keep the material
    // alive and two tweens would remain. The rectangle's tween is at 0.75 of its second, so it
    // still counts.
    material.reset();  // the last holder lets go: the tween ends quietly
    quarter();
    EXPECT_EQ(Tweens::activeCount(), 1u);  // the rectangle's
    EXPECT_FALSE(Tweens::color(nullptr, engine::Color::black(), 1).isActive());
}
