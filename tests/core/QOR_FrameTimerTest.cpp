/*
 * Exercises one frame-based timer group through its schedule, removal, disposal and failures. A
 * recorder supplies the callback and notes the group tick of each run, and each pump advances a
 * group that has entries by one tick. An entry with a delay starts measuring at its first visit
 * and is then measured from its last run. Entries are walked from the end of the list to its
 * start, removal marks them for a later visit, and adding a callback that is still listed reuses
 * its entry. Many expected numbers rest on these rules together.
 */
#include <gtest/gtest.h>

#include <deque>
#include <future>
#include <stdexcept>

#include "TimerTestSupport.h"

namespace {

using Frames = Recorder<QOR_FrameTimer>;
using Callback = QOR_FrameTimer::OnTick0;

class FrameTimerTest : public TimerTest {
  protected:
    void SetUp() override {
        TimerTest::SetUp();
        group = QOR_FrameTimerManager::getInstance("default");
    }
    std::shared_ptr<QOR_FrameTimer> group;
};

// A repeat of 0 or less runs without end. With delay 10 the first visit is at tick 1, so the runs
// fall at 11, 21 and 31; with delay 2 and repeat 3 they fall at 3, 5 and 7. A delay of 0 or less
// runs at the first visit already.
struct ScheduleCase {
    const char* label;
    int delay;
    int repeat;
    int pumps;
    std::vector<int> runs;  // group ticks at which the callback ran
};

TEST_F(FrameTimerTest, RunsOnSchedule) {
    const std::vector<ScheduleCase> cases = {
        {"one-shot post", 1, 1, 6, {2}},         {"every tick", 0, 0, 4, {1, 2, 3, 4}},
        {"negative delay", -3, 0, 3, {1, 2, 3}}, {"delay 10", 10, 0, 35, {11, 21, 31}},
        {"three times", 2, 3, 12, {3, 5, 7}},    {"repeat -1 never ends", 3, -1, 10, {4, 7, 10}},
    };
    for (const auto& c : cases) {
        // Each case needs a group that starts at tick 0, so the registry is emptied and the group
        // fetched anew; the one held by the fixture is not used here.
        QOR_FrameTimerManager::clear();
        Frames rec(QOR_FrameTimerManager::getInstance("default"));
        rec.group->add(c.label, c.delay, c.repeat, rec.callback(), rec.onOver(), -1);
        pump(c.pumps);
        EXPECT_EQ(rec.ticks, c.runs) << c.label;
        if (c.repeat > 0) {
            // The end callback runs once, after the entry has left the list.
            EXPECT_EQ(rec.overs, std::vector<int>{c.runs.back()}) << c.label;
            EXPECT_EQ(rec.sizesAtOver, std::vector<std::size_t>{0}) << c.label;
            EXPECT_FALSE(rec.group->hasFunction(rec.callback())) << c.label;
        } else {
            EXPECT_TRUE(rec.overs.empty()) << c.label;
            EXPECT_EQ(rec.group->size(), 1u) << c.label;
        }
    }
}

TEST_F(FrameTimerTest, AddingALiveCallbackChangesOnlyDelayAndRepeat) {
    Frames rec(group), other(group);
    group->add("first", 5, 0, rec.callback(), rec.onOver(), -1);
    pump(6);  // first visit at tick 1, first run at 6
    ASSERT_EQ(rec.ticks, std::vector<int>{6});
    // The callback is the same, so no second entry appears: name, key, frame rate and end callback
    // stay, and just delay 2 and repeat 2 are taken over. Counted from the last run at 6, the runs
    // come at 8 and 10.
    group->add("second", 2, 2, rec.callback(), other.onOver(), 15);
    ASSERT_EQ(group->size(), 1u);
    const QOR_FrameTimeItem& item = group->itemAt(0);
    EXPECT_EQ(item.name, "first");
    EXPECT_EQ(item.key, 0);
    EXPECT_EQ(item.frameRate, -1);
    // Still 1: an add that changes a live entry uses up no key, unlike one that revives a removed
    // entry.
    EXPECT_EQ(group->nextKey(), 1);
    EXPECT_EQ(group->itemNum(), 1);
    pump(6);
    // Measured from the last run with the new delay; the first end callback stays.
    EXPECT_EQ(rec.ticks, (std::vector<int>{6, 8, 10}));
    EXPECT_EQ(rec.overs, std::vector<int>{10});
    EXPECT_TRUE(other.overs.empty());
}

TEST_F(FrameTimerTest, RemoveThenAddBeforeTheNextTickRevivesTheOldEntry) {
    Frames rec(group);
    group->add("entry", 3, 0, rec.callback(), {}, -1);
    pump(4);
    ASSERT_EQ(rec.ticks, std::vector<int>{4});
    // The entry is marked but stays listed until the next tick, which is why the add below can
    // find it and bring it back with its old key, name and last run.
    group->remove(rec.callback());
    group->add("again", 1, 2, rec.callback(), {}, -1);
    EXPECT_TRUE(group->hasFunction(rec.callback()));
    ASSERT_EQ(group->size(), 1u);
    EXPECT_EQ(group->itemAt(0).key, 0);
    EXPECT_EQ(group->itemAt(0).lastTime, 4);
    EXPECT_EQ(group->itemAt(0).name, "entry");
    EXPECT_EQ(group->nextKey(), 2);  // the discarded entry's key stays used
    EXPECT_EQ(group->itemNum(), 1);
    // The revived entry counts from its last run at 4 with delay 1, giving 5 and 6. The second run
    // uses up the repeat of 2, so the third tick adds nothing.
    pump(3);
    EXPECT_EQ(rec.ticks, (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(group->size(), 0u);
}

TEST_F(FrameTimerTest, RemovalIsLazyAndUnknownCallbacksChangeNothing) {
    Frames byCallback(group), byKey(group), byObject(group), stranger(group);
    group->add("byCallback", 1, 0, byCallback.callback(), {}, -1);
    const int key = group->addLuaTimer("byKey", 1, 0, byKey.callback());
    group->add("byObject", 1, 0, byObject.callback(), {}, -1);
    pump(2);
    // Three ways to name an entry: by its callback, by the number that addLuaTimer returned, and
    // by the key inside the delegate.
    group->remove(byCallback.callback());
    group->remove(key);
    group->removeCallback(byObject.callback().key());
    for (Frames* rec : {&byCallback, &byKey, &byObject}) {
        EXPECT_FALSE(group->hasFunction(rec->callback()));
    }
    EXPECT_EQ(group->size(), 3u);  // still listed until the next tick
    EXPECT_EQ(group->itemNum(), 0);

    group->add("stranger", 1, 0, stranger.callback(), {}, -1);
    // The entry is already marked, so the live count must not drop again; it stays at 1 for the
    // stranger.
    group->remove(byCallback.callback());  // a second time
    group->remove(999);
    // This delegate was never added, so it matches no entry.
    group->remove(Callback([] {}));
    EXPECT_EQ(group->itemNum(), 1);
    // Tick 3 drops the three marked entries and first visits the stranger, whose delay of 1 then
    // leads to a run at tick 4.
    pump(2);
    EXPECT_EQ(group->size(), 1u);
    for (Frames* rec : {&byCallback, &byKey, &byObject}) {
        EXPECT_EQ(rec->ticks, std::vector<int>{2});
    }
    EXPECT_EQ(stranger.ticks, std::vector<int>{4});
}

TEST_F(FrameTimerTest, RemovalInsideACallbackTakesEffectWhenTheWalkReachesTheEntry) {
    // List order a, b, c: the walk visits c, b, a.
    Frames a(group), b(group), c(group);
    group->add("a", 0, 0, a.callback(), {}, -1);
    group->add("b", 0, 0, b.callback(), {}, -1);
    group->add("c", 0, 0, c.callback(), {}, -1);
    c.action = [&] { group->remove(a.callback()); };  // below: not run in this tick
    b.action = [&] { group->remove(c.callback()); };  // above: already run, leaves next tick
    // The first tick runs c and b and drops a unrun; the second drops c before it can run again,
    // which leaves b.
    pump(2);
    EXPECT_TRUE(a.ticks.empty());
    EXPECT_EQ(b.ticks, (std::vector<int>{1, 2}));
    EXPECT_EQ(c.ticks, std::vector<int>{1});
    EXPECT_EQ(group->size(), 1u);
}

TEST_F(FrameTimerTest, DisposeKeepsTheTickAndKeyCounters) {
    Frames rec(group);
    group->add("one", 0, 0, rec.callback(), {}, -1);
    // Unlike add, addLuaTimer makes a new entry even for a callback that is already listed. It
    // takes key 1, so the next key after the dispose is 2.
    group->addLuaTimer("two", 0, 0, rec.callback());
    pump(3);
    group->dispose();
    EXPECT_EQ(group->size(), 0u);
    EXPECT_EQ(group->itemNum(), 0);
    EXPECT_FALSE(group->hasFunction(rec.callback()));
    pump(2);  // an empty group does not advance
    EXPECT_EQ(group->elapsedTime(), 3);
    EXPECT_EQ(group->addLuaTimer("three", 0, 0, rec.callback()), 2);
    pump();
    EXPECT_EQ(group->elapsedTime(), 4);
    EXPECT_EQ(rec.ticks.back(), 4);
}

TEST_F(FrameTimerTest, LuaTimersOfOneCallbackShareTheirRegistration) {
    Frames rec(group);
    const int first = group->addLuaTimer("lua", 2, 0, rec.callback());
    const int second = group->addLuaTimer("lua", 2, 0, rec.callback());
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(group->size(), 2u);
    // Delay 1 replaces the 2 in both entries. Both are first visited at tick 1 and run at tick 2,
    // where the old delay would have meant tick 3.
    group->add("lua", 1, 0, rec.callback(), {}, -1);  // live: both entries change
    EXPECT_EQ(group->size(), 2u);
    pump(2);
    EXPECT_EQ(rec.ticks, (std::vector<int>{2, 2}));
    group->printKeyCount("lua");
    EXPECT_EQ(linesOf(engine::LogType::Log), std::vector<std::string>{"lua count:2"});
    // One key is enough to take both entries away, because liveness belongs to the callback they
    // share and not to the single entry.
    group->remove(second);
    pump();
    EXPECT_EQ(group->size(), 0u);
    EXPECT_EQ(rec.ticks.size(), 2u);
}

// A refused add logs an error and uses up no key; addLuaTimer also reports it by returning -1.
TEST_F(FrameTimerTest, NullCallbackIsRefused) {
    group->add("nothing", 1, 1, Callback{}, {}, -1);
    EXPECT_EQ(group->addLuaTimer("nothing", 1, 1, Callback{}), -1);
    EXPECT_EQ(group->size(), 0u);
    EXPECT_EQ(group->nextKey(), 0);
    EXPECT_EQ(linesOf(engine::LogType::Error).size(), 2u);
}

TEST_F(FrameTimerTest, EntryKeepsItsStageCounter) {
    struct CounterCase {
        int delay;
        int frameRate;
        int counter;
    };
    // The positive rates fit delay * 30 / frameRate cut to a whole number: 4 * 30 / 15 = 8, and 7
    // * 30 / 60 = 3.5 becomes 3. Rate -1 gives the delay itself, and rate 0 gives 0.
    for (const auto& c : std::vector<CounterCase>{{4, -1, 4}, {4, 15, 8}, {7, 60, 3}, {4, 0, 0}}) {
        QOR_FrameTimeItem item("entry", c.delay, 1, Callback([] {}), {}, c.frameRate);
        EXPECT_EQ(item.counter, c.counter) << c.delay << " at " << c.frameRate;
    }
}

TEST_F(FrameTimerTest, SecondFormPassesTheTickAndTheTicksSinceTheLastRun) {
    struct Target {
        std::vector<std::pair<int, int>> calls;
        void onTick(std::int32_t now, std::int32_t since) { calls.emplace_back(now, since); }
    } target;
    QOR_FrameTimeItem item(2, 0, QOR_FrameTimer::OnTick2::bind(&target, &Target::onTick), {}, -1);
    EXPECT_GE(item.lastTime, 0);
    EXPECT_LT(item.lastTime, 1000);
    // The starting value is just known to lie between 0 and 999, so it is fixed here. With delay
    // 2, tick 6 is too early, tick 7 runs with 2 ticks passed, and tick 10 runs with 3.
    item.lastTime = 5;
    EXPECT_FALSE(item.exec(6));
    EXPECT_TRUE(item.exec(7));
    EXPECT_TRUE(item.exec(10));
    EXPECT_EQ(target.calls, (std::vector<std::pair<int, int>>{{7, 2}, {10, 3}}));
}

TEST_F(FrameTimerTest, ThrowingCallbackEndsThePumpAndKeepsItsSchedule) {
    auto chat = QOR_FrameTimerManager::getInstance("chat");
    Frames a(group), b(group), c(group), d(chat);
    group->add("a", 0, 0, a.callback(), {}, -1);
    group->add("b", 0, 3, b.callback(), {}, -1);
    group->add("c", 0, 0, c.callback(), {}, -1);
    chat->add("d", 0, 0, d.callback(), {}, -1);
    b.action = [&] {
        // The recorder notes the tick before it calls the action, so the size is 1 during the
        // first run and the later runs do not throw.
        if (b.ticks.size() == 1) throw std::runtime_error("broken entry");
    };
    EXPECT_THROW(pump(), std::runtime_error);
    // Another thread can take the registry at once: the pump let go of its lock.
    auto other = std::async(std::launch::async, [] {
        // The attempt has to come from another thread: the pumping thread could get a recursive
        // lock again even while holding it. The unlock stays on the thread that took the lock.
        const bool taken = QOR_FrameTimerManager::registryLock().try_lock();
        if (taken) QOR_FrameTimerManager::registryLock().unlock();
        return taken;
    });
    EXPECT_TRUE(other.get());
    EXPECT_EQ(c.ticks, std::vector<int>{1});
    EXPECT_TRUE(a.ticks.empty());
    EXPECT_TRUE(d.ticks.empty());
    const QOR_FrameTimeItem& failed = group->itemAt(1);
    // The failed run moved the last-run tick but used up none of the three repeats. The next pump
    // therefore runs b at tick 2 and leaves 2.
    EXPECT_EQ(failed.lastTime, 1);
    EXPECT_EQ(failed.repeat, 3);

    pump();
    EXPECT_EQ(a.ticks, std::vector<int>{2});
    EXPECT_EQ(b.ticks, (std::vector<int>{1, 2}));
    EXPECT_EQ(group->itemAt(1).repeat, 2);
    EXPECT_EQ(d.ticks, std::vector<int>{1});
}

TEST_F(FrameTimerTest, DisposeAndAddInsideACallbackRunNothingTwice) {
    // Appending to a deque leaves the elements already in it where they are, so recorders stay in
    // place while more are added.
    std::deque<Frames> recs;
    for (int i = 0; i < 6; ++i) recs.emplace_back(group);
    for (int i = 0; i < 3; ++i) group->add("old", 0, 1, recs[i].callback(), recs[i].onOver(), -1);
    recs[2].action = [&] {
        // The action belongs to the recorder, which is added again below; without this check its
        // run at tick 2 would dispose the group once more.
        if (recs[2].ticks.size() > 1) return;
        group->dispose();
        // The walk stood at index 2, and the new list fills indices 1 and 0 again, with recs[3]
        // and recs[2]. A walk that simply went on would run recs[2] twice in one tick.
        for (int i = 2; i < 6; ++i) group->add("new", 0, 0, recs[i].callback(), {}, -1);
    };
    pump();
    const std::vector<std::size_t> runsAfterFirstTick = {0, 0, 1, 0, 0, 0};
    for (std::size_t i = 0; i < recs.size(); ++i) {
        EXPECT_EQ(recs[i].ticks.size(), runsAfterFirstTick[i]) << "entry " << i;
    }
    // The entry the dispose took away does not count its repeat or end.
    EXPECT_TRUE(recs[2].overs.empty());
    pump();
    EXPECT_EQ(group->size(), 4u);
    for (int i = 2; i < 6; ++i) EXPECT_EQ(recs[i].ticks.back(), 2) << "entry " << i;
    EXPECT_EQ(recs[2].ticks.size(), 2u);
}

}  // namespace
