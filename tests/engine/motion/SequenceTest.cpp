/*
 * Runs sequences against the fixture's quarter-second frames and compares positions, callback
 * counts and handle states with a timeline worked out by hand. Children are built by the linear
 * helpers, handed to a sequence and from then on driven by it. A sequence is wrapped in a
 * TweenHandle where a test needs loops, completion or killing. Two tests leave sequences aside:
 * one changes a running tween through its tweener, the other compares rotation modes.
 */
#include <memory>
#include <string>
#include <vector>

#include "engine/motion/Sequence.h"
#include "engine/motion/Tweener.h"
#include "engine/motion/Tweens.h"
#include "engine/motion/ValueTween.h"
#include "tests/engine/motion/TweenFixture.h"

using engine::Ease;
using engine::LoopType;
using engine::Quaternion;
using engine::RotateMode;
using engine::Sequence;
using engine::TweenHandle;
using engine::Tweens;
using engine::Vector3;

namespace {

// The tweens run linearly so values land on whole numbers.
class SequenceTest : public TweenFixture {
  protected:
    // The target is an absolute local x, not a distance: a second moveX(8, 1) after moveX(4, 1)
    // covers 4 to 8.
    TweenHandle moveX(float to, float duration) {
        return Tweens::localMove(t, {to, 0, 0}, duration).setEase(Ease::Linear);
    }
    // The getter and setter hold v by reference, so the variable has to outlive the tween.
    TweenHandle value(float& v, float to, float duration) {
        return Tweens::to<float>([&v] { return v; }, [&v](float x) { v = x; }, to, duration)
            .setEase(Ease::Linear);
    }
    // A quaternion and its negative are the same rotation, hence the absolute value. A dot product
    // above 0.9999 allows a difference of about 1.6 degrees.
    static bool near(Quaternion a, Quaternion b) {
        return std::abs(Quaternion::dot(a, b)) > 0.9999f;
    }
};

}  // namespace

TEST_F(SequenceTest, TweensAndCallbacksRunInTheirPlacesOnOneTimeline) {
    float other = 0;
    std::vector<std::string> calls;
    auto sequence = Tweens::sequence();
    // Before the prepend, the first move fills 0 to 1, the joined value 0 to 0.5, the interval 1
    // to 1.5 and the second move 1.5 to 2.5. The prepended interval shifts all of it by 0.5,
    // including the inserted callback, so "half" fires at 1.0, the other callback at 2.0, and the
    // total is 3.
    sequence->append(moveX(4, 1))
        .join(value(other, 2, 0.5f))
        .appendInterval(0.5f)
        .appendCallback([&] { calls.push_back("after interval x=" + std::to_string(int(x()))); })
        .append(moveX(8, 1))
        .insertCallback(0.5f, [&] { calls.push_back("half"); })
        .prependInterval(0.5f);
    EXPECT_EQ(sequence->duration(), 3.0f);
    // Children count as part of their sequence, so three tweens and a sequence make one active
    // entry.
    EXPECT_EQ(Tweens::activeCount(), 1u);
    struct Step {
        float x, other;
    };
    // The first half second is the prepended interval.
    const Step steps[] = {{0, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 2},
                          {4, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2}};
    // Twelve quarters cover the three seconds exactly. In the third, 0.75 s less the 0.5 s shift
    // leaves 0.25 s: x is 1, and the value, moving twice as fast in proportion, is halfway to 2.
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        quarter();
        EXPECT_FLOAT_EQ(x(), steps[i].x) << "quarter " << i + 1;
        EXPECT_FLOAT_EQ(other, steps[i].other) << "quarter " << i + 1;
    }
    // The second move took its start where the first one ended.
    EXPECT_EQ(calls, (std::vector<std::string>{"half", "after interval x=4"}));
    EXPECT_TRUE(sequence->isComplete());
    EXPECT_EQ(Tweens::activeCount(), 0u);
}

TEST_F(SequenceTest, LoopsRunTheChildrenFromTheirStartValuesAndTheCallbacksEachPass) {
    int starts = 0, completions = 0, childCompletions = 0;
    auto sequence = Tweens::sequence();
    sequence->prependCallback([&] { ++starts; }).append(moveX(4, 1).onComplete([&] {
        ++childCompletions;
    }));
    TweenHandle(sequence).setLoops(2, LoopType::Restart).onComplete([&] { ++completions; });
    quarter(3);
    EXPECT_FLOAT_EQ(x(), 3);
    EXPECT_EQ(childCompletions, 0);
    // The first pass ends (the move completes) and the second starts again from zero.
    quarter(3);
    EXPECT_FLOAT_EQ(x(), 2);
    EXPECT_EQ(childCompletions, 1);
    quarter(2);
    EXPECT_FLOAT_EQ(x(), 4);
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(childCompletions, 2);
    EXPECT_EQ(completions, 1);

    // Back and forth: the callback runs on the forward passes only.
    starts = 0;
    // The move reads its start from the transform, which the first part left at 4; without this it
    // would run from 4 to 4.
    t->setLocalPosition({0, 0, 0});
    auto yoyo = Tweens::sequence();
    yoyo->appendCallback([&] { ++starts; }).append(moveX(4, 1));
    TweenHandle(yoyo).setLoops(3, LoopType::Yoyo);
    // 1.5 s falls halfway through the backward pass, so x is 2 on the way down. At 3 s the third
    // pass, forward again, has ended at 4.
    quarter(6);
    EXPECT_FLOAT_EQ(x(), 2);
    quarter(6);
    EXPECT_FLOAT_EQ(x(), 4);
    EXPECT_EQ(starts, 2);
}

TEST_F(SequenceTest, RefusesTweensItCannotTakeAndKillsItsChildrenWithIt) {
    auto first = Tweens::sequence();
    TweenHandle move = moveX(4, 1);
    first->append(move);
    auto second = Tweens::sequence();
    float v = 0;
    TweenHandle ended = value(v, 1, 0);
    ended.kill();
    // Four refusals in a row: a tween already owned by the first sequence, a killed one, the
    // sequence itself and an empty handle. Each append still returns the sequence, so the chain
    // goes on, and the duration stays 0.
    second->append(move).append(ended).append(TweenHandle(second)).append(TweenHandle());
    EXPECT_EQ(second->duration(), 0.0f);
    EXPECT_TRUE(logged("sequence refused a tween that is not running on its own"));
    EXPECT_TRUE(logged("a sequence cannot hold itself"));

    // A tween that loops for ever runs once inside a sequence.
    auto third = Tweens::sequence();
    third->append(value(v, 1, 1).setLoops(-1));
    EXPECT_EQ(third->duration(), 1.0f);

    quarter(2);
    EXPECT_FLOAT_EQ(x(), 2);
    // The child dies with its parent: its handle turns inactive and x stays at 2 instead of going
    // on to 4.
    TweenHandle(first).kill();
    EXPECT_FALSE(move.isActive());
    quarter(2);
    EXPECT_FLOAT_EQ(x(), 2);
}

TEST_F(SequenceTest, ATweenerTakesNewValuesAndStartsOverWhenUnderWay) {
    TweenHandle handle = moveX(4, 1);
    auto tweener = handle.tweener();
    ASSERT_TRUE(tweener);
    quarter(2);
    EXPECT_FLOAT_EQ(x(), 2);
    // Snapped: from where it is now to the new end, over the whole duration again.
    EXPECT_TRUE(tweener->changeEndValue(Vector3{10, 0, 0}, true));
    quarter(2);
    EXPECT_FLOAT_EQ(x(), 6);
    // Not snapped: the start stays the one taken last.
    EXPECT_TRUE(tweener->changeEndValue(Vector3{4, 0, 0}));
    quarter();
    EXPECT_FLOAT_EQ(x(), 2.5f);
    EXPECT_TRUE(tweener->changeValues(Vector3{0, 0, 0}, Vector3{-4, 0, 0}));
    quarter(4);
    EXPECT_FLOAT_EQ(x(), -4);

    float v = 0;
    auto later = value(v, 8, 1).setDelay(0.5f).tweener();
    // A start set during the delay replaces the one the getter would give. After 0.75 s, 0.25 s of
    // it past the delay, v is 4 + (8 - 4) * 0.25 = 5.
    EXPECT_TRUE(later->changeStartValue(4.0f));
    quarter(3);
    EXPECT_FLOAT_EQ(v, 5);
    // A value of the wrong type is refused with false and a log entry. A sequence moves no value
    // of its own, so its handle yields no tweener.
    EXPECT_FALSE(later->changeEndValue(Vector3{1, 1, 1}));
    EXPECT_TRUE(logged("moves a value of another type"));
    EXPECT_FALSE(TweenHandle(Tweens::sequence()).tweener());
}

TEST_F(SequenceTest, RotationModesReadTheAnglesTheirOwnWay) {
    // The tilt sets the local y axis apart from the world's. From an untilted start both add modes
    // would give the same result and the test could not tell them apart.
    const Quaternion tilted = Quaternion::euler({90, 0, 0});
    struct Case {
        RotateMode mode;
        Quaternion start;
        Vector3 angles;
        Quaternion half, end;
    };
    // Local turns multiply on the right of the start rotation and world turns on the left. A full
    // turn ends where it began, so only the halfway value separates Fast (no turn) from
    // FastBeyond360 (180 degrees).
    const Case cases[] = {
        // The shorter way to a full turn is no turn at all.
        {RotateMode::Fast,
         Quaternion::identity(),
         {0, 360, 0},
         Quaternion::identity(),
         Quaternion::identity()},
        {RotateMode::FastBeyond360,
         Quaternion::identity(),
         {0, 360, 0},
         Quaternion::euler({0, 180, 0}),
         Quaternion::identity()},
        {RotateMode::LocalAxisAdd,
         tilted,
         {0, 90, 0},
         tilted * Quaternion::euler({0, 45, 0}),
         tilted * Quaternion::euler({0, 90, 0})},
        {RotateMode::WorldAxisAdd,
         tilted,
         {0, 90, 0},
         Quaternion::euler({0, 45, 0}) * tilted,
         Quaternion::euler({0, 90, 0}) * tilted},
    };
    for (const Case& c : cases) {
        t->setRotation(c.start);
        Tweens::rotate(t, c.angles, 1, c.mode).setEase(Ease::Linear);
        quarter(2);
        EXPECT_TRUE(near(t->rotation(), c.half)) << static_cast<int>(c.mode);
        quarter(2);
        EXPECT_TRUE(near(t->rotation(), c.end)) << static_cast<int>(c.mode);
    }
}

TEST_F(SequenceTest, ACallbackMayGrowTheSequenceWhileItRuns) {
    auto sequence = Tweens::sequence();
    std::vector<float> seen;
    // The callback runs at 0.5 s, when the interval has already stretched the sequence to 1 s. The
    // 16 new callbacks therefore land at 1 s and the new move fills 1 to 1.5 s. That makes 1 + 16
    // + 1 = 18 entries, with the move's completion last.
    sequence->append(moveX(2, 0.5f)).appendCallback([&] {
        seen.push_back(x());
        // Enough entries to move the timeline's storage.
        for (int i = 0; i < 16; ++i) sequence->appendCallback([&] { seen.push_back(-1); });
        sequence->append(moveX(4, 0.5f).onComplete([&] { seen.push_back(x()); }));
    });
    sequence->appendInterval(0.5f);
    quarter(8);
    ASSERT_EQ(seen.size(), 18u);
    EXPECT_FLOAT_EQ(seen.front(), 2);
    EXPECT_FLOAT_EQ(seen[1], -1);
    EXPECT_FLOAT_EQ(x(), 4);
    EXPECT_FLOAT_EQ(seen.back(), 4);
}
