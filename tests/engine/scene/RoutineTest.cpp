/*
 * Runs coroutines owned by a component and checks in which frame they resume after each kind of
 * wait. Stepper's routines append a label and the frame number to one list, and the tests start
 * them, advance frames and compare that list. The handle from startRoutine tells whether a routine
 * is still running, which covers stopping, failure and destruction of the owner.
 */
#include "engine/core/AsyncOperation.h"
#include "engine/scene/Routine.h"
#include "support/EngineTestFixture.h"

using engine::GameObject;
using engine::Routine;

namespace {

struct FakeDownload : engine::AsyncOperation {
    bool finished = false;
    bool isDone() const override { return finished; }
};

// Each routine notes which frame it reached each step in.
class Stepper : public engine::Component {
  public:
    std::vector<std::string> steps;
    // The component holds the owning pointer, so a weak pointer taken by a test shows when the
    // component has been freed.
    std::shared_ptr<FakeDownload> download = std::make_shared<FakeDownload>();
    bool flag = false;

    void note(const std::string& what) {
        steps.push_back(what + "@" + std::to_string(engine::Time::frameCount()));
    }

    Routine frames() {
        note("begin");
        co_await engine::nextFrame();
        note("next");
        co_await engine::endOfFrame();
        note("end");
        co_await engine::nextFrame();
        note("after");
    }
    Routine seconds() {
        co_await engine::waitSeconds(0.1);
        note("scaled");
        co_await engine::waitRealSeconds(0.1);
        note("real");
    }
    Routine waits() {
        co_await engine::waitUntil([this] { return flag; });
        note("flag");
        co_await engine::waitFor(download);
        note("download");
    }
    // Starts `frames` from inside its own body; it is started by a routine the loop resumed.
    Routine startsLater() {
        co_await engine::nextFrame();
        startRoutine(starter());
    }
    Routine starter() {
        note("starter");
        startRoutine(frames());
        co_await engine::nextFrame();
        note("starter next");
    }
    Routine failing() {
        // Waiting first means the exception is thrown when the loop resumes the routine, not
        // inside startRoutine.
        co_await engine::nextFrame();
        throw std::runtime_error("step failed");
    }
};

}  // namespace

class RoutineTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        stepper = GameObject::create("R")->addComponent<Stepper>();
    }
    Stepper* stepper = nullptr;
};

TEST_F(RoutineTest, FrameAndEndOfFrameWaits) {
    // The body runs at once up to its first wait, so "begin" carries frame 0. The end-of-frame
    // wait finishes within frame 1, and the following nextFrame moves on to frame 2.
    stepper->startRoutine(stepper->frames());
    frames(3);
    EXPECT_EQ(stepper->steps, (std::vector<std::string>{"begin@0", "next@1", "end@1", "after@2"}));
}

TEST_F(RoutineTest, SecondsFollowScaledAndRealClocks) {
    engine::Time::setTimeScale(0.5);
    stepper->startRoutine(stepper->seconds());
    // 0.1 scaled seconds at half speed take 0.2 s: six frames of 1/30 s.
    frames(5);
    EXPECT_TRUE(stepper->steps.empty());
    frame();
    EXPECT_EQ(stepper->steps, (std::vector<std::string>{"scaled@6"}));
    frames(2);
    EXPECT_EQ(stepper->steps.size(), 1u);
    // The second wait began in frame 6 and ignores the half speed: 0.1 real seconds are three
    // frames of 1/30 s, so it ends in frame 9.
    frame();
    EXPECT_EQ(stepper->steps.back(), "real@9");
}

TEST_F(RoutineTest, PredicateAndOperationWaits) {
    auto handle = stepper->startRoutine(stepper->waits());
    // Conditions are checked once a frame: the flag set after frame 2 is noticed in frame 3, and
    // the download finished after frame 5 in frame 6.
    frames(2);
    stepper->flag = true;
    frame();
    EXPECT_EQ(stepper->steps, (std::vector<std::string>{"flag@3"}));
    frames(2);
    stepper->download->finished = true;
    EXPECT_TRUE(handle.running());
    frame();
    EXPECT_EQ(stepper->steps.back(), "download@6");
    EXPECT_FALSE(handle.running());
}

TEST_F(RoutineTest, RoutineOfADestroyedOwnerNeverResumes) {
    auto handle = stepper->startRoutine(stepper->frames());
    // After the destruction `stepper` must not be used, so the test looks through the handle and
    // this weak pointer.
    std::weak_ptr<FakeDownload> download = stepper->download;
    engine::Object::destroy(stepper->gameObject());
    frames(3);
    EXPECT_FALSE(handle.running());
    EXPECT_TRUE(download.expired());
}

TEST_F(RoutineTest, StoppedRoutinesDoNotResume) {
    auto first = stepper->startRoutine(stepper->frames());
    stepper->startRoutine(stepper->waits());
    stepper->stopRoutine(first);
    EXPECT_FALSE(first.running());
    stepper->stopAllRoutines();
    // With the flag set, the second routine would note "flag" if it were still waiting.
    stepper->flag = true;
    frames(3);
    EXPECT_EQ(stepper->steps, (std::vector<std::string>{"begin@0"}));
}

TEST_F(RoutineTest, AFailingRoutineIsLoggedAndEnds) {
    auto handle = stepper->startRoutine(stepper->failing());
    frame();
    EXPECT_FALSE(handle.running());
    EXPECT_TRUE(logged("step failed"));
}

TEST_F(RoutineTest, RoutinesStartedInsideARoutineRunOnTheirOwn) {
    stepper->startRoutine(stepper->startsLater());
    frames(4);
    // In frame 1 `starter` and the `frames` it starts both run up to their first wait, nested in
    // the resumed routine. In frame 2 `starter` goes first although `frames` began waiting
    // earlier, so the order follows when routines were started.
    EXPECT_EQ(stepper->steps, (std::vector<std::string>{"starter@1", "begin@1", "starter next@2",
                                                        "next@2", "end@2", "after@3"}));
}
