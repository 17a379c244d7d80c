/*
 * Drives the global timer component frame by frame and checks its action lists and its one-time
 * waits. Actions are delegates that note their name and delta time, and script functions are
 * counted by a recorder. The late list is walked by index over its current length, so changes made
 * by a running action show up in the same step. Waits belong to the timer's object and end with
 * it.
 */
#include "core/QOR_GlobalTimer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Object.h"
#include "engine/time/Time.h"
#include "support/EngineTestFixture.h"
#include "tests/core/ScriptRecorder.h"

namespace {

class QOR_GlobalTimerTest : public EngineTest {
  protected:
    // An action that notes its name and delta time, then runs `then`.
    QOR_GlobalTimer::UPDATE action(const std::string& name, std::function<void()> then = {}) {
        // Two actions made with one name have equal keys. That is how a freshly built
        // action("self") can remove the earlier one, and how a second action("a") is recognised as
        // present.
        return QOR_GlobalTimer::UPDATE::withKey(engine::DelegateKey::named(this, name),
                                                [this, name, then](float delta) {
                                                    ran.push_back(name);
                                                    deltas.push_back(delta);
                                                    if (then) then();
                                                });
    }

    std::vector<std::string> ran;
    std::vector<float> deltas;
    ScriptRecorder script;
};

TEST_F(QOR_GlobalTimerTest, MadeOnFirstUseOnAnObjectNamedAfterTheClass) {
    QOR_GlobalTimer* timer = QOR_GlobalTimer::Instance();
    EXPECT_EQ(timer->gameObject()->name(), "QOR_GlobalTimer");
    EXPECT_EQ(QOR_GlobalTimer::Instance(), timer);
}

TEST_F(QOR_GlobalTimerTest, LateListRunsOverItsLiveLengthWithTheScaledDelta) {
    QOR_GlobalTimer* timer = QOR_GlobalTimer::Instance();
    engine::Time::setTimeScale(0.5);
    // The list starts as a, self, after. Running a appends added; running self at index 1 removes
    // it and moves after there, so index 2 is now added.
    timer->AddLateStepAction(action("a", [&] { timer->AddLateStepAction(action("added")); }));
    timer->AddLateStepAction(action("self", [&] { timer->RemoveLateStepAction(action("self")); }));
    timer->AddLateStepAction(action("after"));
    timer->AddLateStepAction(action("a"));  // already present

    frame(0.1);
    // "self" removed itself, so "after" slid into its slot and waits; "added" ran this step.
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "self", "added"}));
    EXPECT_FLOAT_EQ(deltas.front(), 0.05f);

    ran.clear();
    // Without a, the next frame starts from after and added, and both run. Removing an absent
    // action changes nothing.
    timer->RemoveLateStepAction(action("a"));
    timer->RemoveLateStepAction(action("absent"));
    frame();
    EXPECT_EQ(ran, (std::vector<std::string>{"after", "added"}));
}

TEST_F(QOR_GlobalTimerTest, UpdateAndUnscaledListsNeverRun) {
    QOR_GlobalTimer* timer = QOR_GlobalTimer::Instance();
    timer->AddUpdateAction(action("update"));
    timer->AddUnscaleUpdateAction(action("unscaled"));
    // Both lists accept actions, but frames do not run them; the late list is the one that is
    // stepped.
    frames(3);
    EXPECT_TRUE(ran.empty());
}

TEST_F(QOR_GlobalTimerTest, WaitForSecondCallsOnceAfterScaledTime) {
    QOR_GlobalTimer* timer = QOR_GlobalTimer::Instance();
    engine::Time::setTimeScale(0.5);
    timer->WaitForSecond(1.0f, script.function("wait"));
    timer->WaitForSecond(1.0f, script.lastMade());  // the same function, an independent wait
    frames(55);                                     // 0.92 s of game time
    EXPECT_EQ(script.count(), 0u);
    // By the rate above, 65 frames make about 1.08 s of game time, past the wait of one second for
    // both calls.
    frames(10);
    EXPECT_EQ(script.count(), 2u);
    EXPECT_TRUE(script.args(0).empty());
    frames(20);
    EXPECT_EQ(script.count(), 2u);
}

TEST_F(QOR_GlobalTimerTest, WaitForEndOfFrameCallsOnceAtTheEndOfTheFrame) {
    QOR_GlobalTimer* timer = QOR_GlobalTimer::Instance();
    std::vector<std::string> order;
    bool armed = false;
    engine::MainLoop::setFrameStep("probe", engine::FramePhase::LateUpdate, [&] {
        // The step runs in every frame, so the flag limits it to one wait. The count noted right
        // after the request is 0, while the same frame ends with 1.
        if (!armed) {
            armed = true;
            timer->WaitForEndOfFrame(script.function("end"));
            order.push_back("late:" + std::to_string(script.count()));
        }
    });
    frame();
    // The step captures locals by reference and must be gone before the test returns.
    engine::MainLoop::removeFrameStep("probe");
    EXPECT_EQ(order, std::vector<std::string>{"late:0"});
    EXPECT_EQ(script.count(), 1u);
    frames(5);
    EXPECT_EQ(script.count(), 1u);
}

TEST_F(QOR_GlobalTimerTest, WaitsOfADestroyedTimerNeverCall) {
    QOR_GlobalTimer* timer = QOR_GlobalTimer::Instance();
    timer->WaitForSecond(0.5f, script.function("second"));
    timer->WaitForEndOfFrame(script.function("end"));
    // Destroyed while both waits are pending; the frames that follow must neither call the
    // functions nor report a problem.
    engine::Object::destroyImmediate(timer->gameObject());
    frames(30);
    EXPECT_EQ(script.count(), 0u);
    EXPECT_TRUE(problems.empty());
}

}  // namespace
