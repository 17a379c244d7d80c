/*
 * Exercises the second-based timer group, which is pumped every frame but ticks when more than one
 * second of clock time has passed. The tests move a manual clock and then pump, so each
 * second-tick is deliberate. In contrast to frame groups, removal takes entries out of the list at
 * once, and adding a listed callback again changes nothing. Much of the code therefore checks that
 * the backward walk neither skips nor repeats entries when callbacks change the list.
 */
#include <gtest/gtest.h>

#include <deque>

#include "TimerTestSupport.h"

namespace {

using Seconds = Recorder<QOR_TimerFrame>;

class TimerFrameTest : public TimerTest {
  protected:
    void SetUp() override {
        TimerTest::SetUp();
        group = QOR_FrameTimerManager::getTimer("default");
    }

    // Enough real time for exactly one second-tick.
    static void secondTicks(int times = 1) {
        for (int i = 0; i < times; ++i) {
            // 1.25 is above the one-second limit, and a pump makes at most one second-tick, so
            // each advance needs its own pump.
            engine::Time::advanceManualClock(1.25);
            pump();
        }
    }

    std::shared_ptr<QOR_TimerFrame> group;
};

TEST_F(TimerFrameTest, TicksOnlyWhenMoreThanOneSecondHasPassed) {
    pump();
    engine::Time::advanceManualClock(1.0);
    pump();
    // Exactly 1.0 s is not enough, so the mark stays at 0 until the clock reaches 1.25.
    EXPECT_EQ(group->lastTime(), 0.0f);
    engine::Time::advanceManualClock(0.25);
    pump();
    // An empty group moves its mark but neither counts nor runs.
    EXPECT_EQ(group->lastTime(), 1.25f);
    EXPECT_EQ(group->elapsedTime(), 0);

    Seconds rec(group);
    group->add(0, 0, rec.callback());
    engine::Time::advanceManualClock(5.0);
    pump();
    pump();
    EXPECT_EQ(group->elapsedTime(), 1);  // at most one second-tick per pump
    // The mark moved to the current time, 6.25, and the surplus seconds were dropped. At 7.25
    // exactly one second has passed, so nothing ticks; 7.75 gives the second tick.
    engine::Time::advanceManualClock(1.0);
    pump();
    EXPECT_EQ(group->elapsedTime(), 1);
    engine::Time::advanceManualClock(0.5);
    pump();
    EXPECT_EQ(rec.ticks, (std::vector<int>{1, 2}));
}

struct ScheduleCase {
    const char* label;
    int ticksBefore;  // second-ticks the group made before the entry was added
    // Counted in second-ticks. A fraction is met by the next whole tick: 2.5 measured from tick 1
    // is due at 3.5 and runs at 4, then at 7 and 10.
    float delay;
    int repeat;
    int ticks;
    std::vector<int> runs;  // group second-ticks at which the entry ran
};

// A new entry is measured from the tick before its first visit. Added after tick 1 with delay 4,
// it is first visited at 2 and runs at 5; with delay 1 it runs at that first visit.
TEST_F(TimerFrameTest, RunsOnSchedule) {
    const std::vector<ScheduleCase> cases = {
        {"delay 1 once", 1, 1, 1, 5, {2}},
        {"delay 4 once", 1, 4, 1, 8, {5}},
        {"delay 2.5 every third", 1, 2.5f, 0, 9, {4, 7, 10}},
        {"delay 0 twice", 1, 0, 2, 5, {2, 3}},
        {"half a second", 1, 0.5f, 0, 3, {2, 3, 4}},
        {"delay 2", 1, 2, 0, 5, {3, 5}},
        // First visited at the group's very first second-tick: new again at the next one.
        {"delay 2 from the first tick", 0, 2, 0, 6, {3, 5}},
        {"delay 4 from the first tick", 0, 4, 1, 8, {5}},
        {"delay 1 from the first tick", 0, 1, 0, 3, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        QOR_FrameTimerManager::clear();
        Seconds keeper(QOR_FrameTimerManager::getTimer("default"));
        Seconds rec(keeper.group);
        // The keeper holds the group non-empty, so that the ticks before the add are counted. It
        // is also the one entry left when the end callback looks at the size.
        keeper.group->add(0, 0, keeper.callback());
        secondTicks(c.ticksBefore);
        keeper.group->add(c.delay, c.repeat, rec.callback(), rec.onOver());
        secondTicks(c.ticks);
        EXPECT_EQ(rec.ticks, c.runs) << c.label;
        if (c.repeat > 0) {
            // Removed before its end callback runs.
            EXPECT_EQ(rec.overs, std::vector<int>{c.runs.back()}) << c.label;
            EXPECT_EQ(rec.sizesAtOver, std::vector<std::size_t>{1}) << c.label;
            EXPECT_EQ(keeper.group->getIndex(rec.callback()), -1) << c.label;
        } else {
            EXPECT_TRUE(rec.overs.empty()) << c.label;
        }
    }
}

TEST_F(TimerFrameTest, CallbackIsRegisteredOnce) {
    Seconds rec(group), stranger(group);
    group->add(2, 1, rec.callback());
    // The callback is already listed, so the whole call is ignored: delay 2, repeat 1 and the
    // missing end callback of the first add remain.
    group->add(5, 3, rec.callback(), rec.onOver());
    ASSERT_EQ(group->size(), 1u);
    EXPECT_EQ(group->itemAt(0).delay, 2.0f);
    EXPECT_EQ(group->itemAt(0).repeat, 1);
    EXPECT_FALSE(group->itemAt(0).onOver);
    EXPECT_EQ(group->itemNum(), 1);
    EXPECT_EQ(group->getIndex(rec.callback()), 0);
    EXPECT_EQ(group->getIndex(stranger.callback()), -1);
    group->remove(stranger.callback());
    EXPECT_EQ(group->size(), 1u);
    group->remove(rec.callback());
    EXPECT_EQ(group->size(), 0u);
    EXPECT_EQ(group->itemNum(), 0);
}

// The size of the group afterwards is 4 minus the number of removed entries. An entry that removes
// itself still counts the run it is in.
struct RemovalCase {
    const char* label;
    int actor;                 // entry whose callback removes
    std::vector<int> removed;  // entries it removes, in this order
    std::vector<int> runs;     // runs of entries 0..3 in that second-tick
};

TEST_F(TimerFrameTest, RemovalInsideACallbackIsImmediateAndRunsNothingTwice) {
    // List order 0..3: the walk visits 3, 2, 1, 0.
    const std::vector<RemovalCase> cases = {
        {"the one below", 3, {2}, {1, 1, 0, 1}},
        {"itself", 2, {2}, {1, 1, 1, 1}},
        {"two below", 3, {0, 1}, {0, 0, 1, 1}},
        {"every other one", 3, {0, 1, 2}, {0, 0, 0, 1}},
        {"two below from the middle", 2, {0, 1}, {0, 0, 1, 1}},
        {"one above and one below", 1, {3, 0}, {0, 1, 1, 1}},
        {"itself and the one below", 2, {2, 1}, {1, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        QOR_FrameTimerManager::clear();
        auto timers = QOR_FrameTimerManager::getTimer("default");
        std::deque<Seconds> recs;
        for (int i = 0; i < 4; ++i) {
            recs.emplace_back(timers);
            timers->add(0, 0, recs.back().callback());
        }
        recs[c.actor].action = [&] {
            // Each removal shifts the entries above it down. When entry 3 removes 0 and 1, the
            // list becomes 2, 3 at indices 0 and 1; a walk going on by plain index would meet 3
            // again before it reached 2.
            for (int i : c.removed) timers->remove(recs[i].callback());
        };
        secondTicks();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(recs[i].ticks.size(), static_cast<std::size_t>(c.runs[i]))
                << c.label << ", entry " << i;
        }
        EXPECT_EQ(timers->size(), 4 - c.removed.size()) << c.label;
    }
}

TEST_F(TimerFrameTest, DisposeKeepsTheCounterAndEndsTheWalk) {
    std::deque<Seconds> recs;
    for (int i = 0; i < 4; ++i) recs.emplace_back(group);
    group->add(0, 0, recs[0].callback());
    group->add(0, 0, recs[1].callback());
    secondTicks(2);
    // Set after two ticks, so it acts at tick 3. Entry 1 is visited before entry 0, which the
    // dispose takes away unrun; the two entries added here wait until tick 4.
    recs[1].action = [&] {
        group->dispose();
        group->add(2, 0, recs[2].callback());
        group->add(0, 0, recs[3].callback());
    };
    secondTicks();
    EXPECT_EQ(recs[0].ticks, (std::vector<int>{1, 2}));
    EXPECT_EQ(recs[1].ticks, (std::vector<int>{1, 2, 3}));
    // Just the two new entries count; those taken away by the dispose are no longer included.
    EXPECT_EQ(group->itemNum(), 2);
    secondTicks(2);
    // Measured against the continuing counter: first visited at 4.
    EXPECT_EQ(recs[2].ticks, std::vector<int>{5});
    EXPECT_EQ(recs[3].ticks, (std::vector<int>{4, 5}));
}

// A refused add leaves the list empty and logs one error.
TEST_F(TimerFrameTest, NullCallbackIsRefused) {
    group->add(1, 1, {});
    EXPECT_EQ(group->size(), 0u);
    EXPECT_EQ(linesOf(engine::LogType::Error).size(), 1u);
}

}  // namespace
