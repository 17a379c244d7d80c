/*
 * Exercises the registry that holds named timer groups of two kinds, frame-based and second-based,
 * and pumps them together. Test entries append their name to a shared vector, so the order of runs
 * shows which groups a pump reached and when. The cases change the registry from inside callbacks,
 * nest a pump in a pump, and add entries from a second thread while the test thread pumps.
 * Callbacks are expected on the pumping thread, wherever they were added.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <string>
#include <thread>

#include "TimerTestSupport.h"

namespace {

using Callback = QOR_FrameTimer::OnTick0;

class FrameTimerManagerTest : public TimerTest {
  protected:
    // An entry that runs at every tick of its group and notes the group's name.
    template <typename Group>
    void note(const std::shared_ptr<Group>& group, const std::string& name) {
        // The key is built from the fixture and the name, so entries noted under different names
        // count as different callbacks even though the lambda is the same.
        auto run = Callback::withKey(engine::DelegateKey::named(this, name),
                                     [this, name] { order.push_back(name); });
        // The two group types take different arguments: a frame group also wants a name, an end
        // callback and a frame rate. Delay 0 with repeat 0 means a run at every tick in both.
        if constexpr (std::is_same_v<Group, QOR_FrameTimer>) {
            group->add(name, 0, 0, run, {}, -1);
        } else {
            group->add(0, 0, run);
        }
    }

    std::vector<std::string> order;
};

TEST_F(FrameTimerManagerTest, PumpsBothKindsInCreationOrder) {
    auto a = QOR_FrameTimerManager::getInstance("a");
    auto b = QOR_FrameTimerManager::getTimer("b");
    auto c = QOR_FrameTimerManager::getInstance("c");
    // The two kinds keep separate names: this "a" is a new group beside the frame group "a", and
    // being created last it is pumped last.
    auto secondsA = QOR_FrameTimerManager::getTimer("a");
    EXPECT_EQ(QOR_FrameTimerManager::getInstance("a"), a);
    EXPECT_EQ(QOR_FrameTimerManager::getTimer("a"), secondsA);
    note(a, "a");
    note(b, "b");
    note(c, "c");
    note(secondsA, "seconds a");
    // A second-based group ticks once more than one second has passed, so 1.5 lets "b" and the
    // second "a" run in the same pump as the frame groups.
    engine::Time::advanceManualClock(1.5);
    pump();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "seconds a"}));
}

TEST_F(FrameTimerManagerTest, GroupsCreatedDuringThePumpArePumpedInIt) {
    auto first = QOR_FrameTimerManager::getInstance("first");
    first->add("create", 0, 1,
               Callback::withKey(engine::DelegateKey::named(this, "create"), [this] {
                   // The new group joins the end of the walk that is still going on, and its delay
                   // of 0 lets the entry run at that group's first tick.
                   note(QOR_FrameTimerManager::getInstance("late"), "late");
               }));
    pump();
    EXPECT_EQ(order, std::vector<std::string>{"late"});
}

TEST_F(FrameTimerManagerTest, ClearEndsThePumpAndForgetsTheGroups) {
    auto first = QOR_FrameTimerManager::getInstance("default");
    auto second = QOR_FrameTimerManager::getInstance("chat");
    note(second, "old chat");
    first->add("teardown", 0, 1,
               Callback::withKey(engine::DelegateKey::named(this, "teardown"), [this] {
                   // Clearing stops the current pump, so "chat", next in line, does not run.
                   // Neither does the new "default" group, which has to wait for the second pump.
                   QOR_FrameTimerManager::clear();
                   note(QOR_FrameTimerManager::getInstance("default"), "new default");
               }));
    pump();
    EXPECT_TRUE(order.empty());
    pump();
    EXPECT_EQ(order, std::vector<std::string>{"new default"});
    // The old groups keep their entries but are never pumped again.
    EXPECT_EQ(second->size(), 1u);
    EXPECT_NE(QOR_FrameTimerManager::getInstance("chat"), second);
    EXPECT_EQ(QOR_FrameTimerManager::getInstance("chat")->elapsedTime(), 0);
    // One tick, from the second pump alone, because the group was created during the first.
    EXPECT_EQ(QOR_FrameTimerManager::getInstance("default")->elapsedTime(), 1);
}

TEST_F(FrameTimerManagerTest, PumpInsideACallbackIsIgnored) {
    auto group = QOR_FrameTimerManager::getInstance("default");
    note(group, "outer");
    // Added last, so it is visited before "outer". Had the inner pump gone ahead, "outer" would
    // have run twice and the tick count would be 2; instead the call leaves one warning.
    group->add("nested", 0, 0, Callback::withKey(engine::DelegateKey::named(this, "nested"), [] {
                   QOR_FrameTimerManager::frameHandle();
               }));
    pump();
    EXPECT_EQ(order, std::vector<std::string>{"outer"});
    EXPECT_EQ(group->elapsedTime(), 1);
    EXPECT_EQ(linesOf(engine::LogType::Warning).size(), 1u);
}

TEST_F(FrameTimerManagerTest, PostFromAnotherThreadRunsOnThePumpingThreadAtTheSecondTick) {
    auto group = QOR_FrameTimerManager::getInstance("default");
    // An empty group does not advance its tick count, so this entry brings the group to tick 3
    // before the post arrives.
    note(group, "keeps the group ticking");
    pump(3);
    std::vector<std::thread::id> ranOn;
    std::thread poster([&] {
        QOR_FrameTimerManager::getInstance("default")->add(
            "onBackDown", 1, 1,
            Callback::withKey(engine::DelegateKey::named(this, "onBackDown"),
                              [&] { ranOn.push_back(std::this_thread::get_id()); }),
            {}, -1);
    });
    poster.join();
    // Tick 4 is the first visit and just starts the delay of 1; the run comes at tick 5, and the
    // repeat of 1 ends it there.
    pump();
    EXPECT_TRUE(ranOn.empty());
    pump(3);
    EXPECT_EQ(ranOn, std::vector<std::thread::id>{std::this_thread::get_id()});
}

TEST_F(FrameTimerManagerTest, PostsRaceThePumpWithoutLoss) {
    constexpr int posts = 300;
    std::deque<std::atomic<int>> runs(posts);
    std::atomic<bool> done{false};
    const auto pumpingThread = std::this_thread::get_id();
    std::atomic<int> offThreadRuns{0};
    std::thread poster([&] {
        for (int i = 0; i < posts; ++i) {
            auto run =
                Callback::withKey(engine::DelegateKey::named(&runs, std::to_string(i)), [&, i] {
                    ++runs[i];
                    if (std::this_thread::get_id() != pumpingThread) ++offThreadRuns;
                });
            QOR_FrameTimerManager::getInstance("default")->add("onBackDown", 1, 1, run, {}, -1);
            if (i % 3 == 0) QOR_FrameTimerManager::getTimer("default")->add(0, 1, run);
        }
        done = true;
    });
    while (!done) pump();
    poster.join();
    // The second-based entries still wait for the clock. The two pumps serve the frame entries
    // too: a last post needs one tick for its first visit and one for its run.
    engine::Time::advanceManualClock(1.5);
    pump(2);
    int total = 0;
    for (int i = 0; i < posts; ++i) {
        EXPECT_EQ(runs[i], i % 3 == 0 ? 2 : 1) << "post " << i;
        total += runs[i];
    }
    // Every third post, from 0 to 297, also went to the second-based group: 300 + 100 = 400 runs.
    EXPECT_EQ(total, posts + posts / 3);
    EXPECT_EQ(offThreadRuns, 0);
    EXPECT_EQ(QOR_FrameTimerManager::getInstance("default")->size(), 0u);
}

}  // namespace
