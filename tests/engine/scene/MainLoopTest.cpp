/*
 * Drives the main loop by hand and checks what runs in a frame, in which order and by which clock.
 * Most tests set up objects, hooks or requests, call the fixture's frame() with a chosen length
 * and then compare a counter or journal; two call MainLoop::run and check the number of frames it
 * returns. Work from other threads is finished before the next frame starts, so a test can tell
 * queued from delivered.
 */
#include <fstream>

#include "engine/web/WebRequest.h"
#include "support/EngineTestFixture.h"

using engine::GameObject;
using engine::MainLoop;
using engine::Time;

class MainLoopTest : public EngineTest {};

// Time left over from one frame carries into the next: a 0.05 s frame runs two steps and keeps
// 0.01 s, so the second such frame runs three. At scale 0 no game time passes and no step runs.
// The 1 s frame would make 50 steps, but its length is capped first, which leaves 16.
TEST_F(MainLoopTest, FixedStepsFollowScaledTime) {
    struct Counter : engine::Component {
        int fixed = 0;
        double seenDelta = 0;
        void FixedUpdate() override {
            ++fixed;
            // Inside a fixed step the delta is the step length, not the frame length. The last
            // case runs a 1 s frame, so reading 0.02 afterwards tells the two apart.
            seenDelta = Time::deltaTime();
        }
    };
    auto* counter = GameObject::create("A")->addComponent<Counter>();
    struct Case {
        double timeScale;
        double frameSeconds;
        int frames;
        int fixedSteps;
    };
    // Steps of 0.02 s: 0.1 s of game time make 5, whatever the frame length.
    for (Case c : {Case{1, 0.02, 5, 5}, Case{1, 0.05, 2, 5}, Case{0.5, 0.02, 10, 5},
                   Case{0, 0.05, 10, 0}, Case{1, 1.0, 1, 16}}) {
        Time::setTimeScale(c.timeScale);
        counter->fixed = 0;
        for (int i = 0; i < c.frames; ++i) frame(c.frameSeconds);
        EXPECT_EQ(counter->fixed, c.fixedSteps)
            << "scale " << c.timeScale << ", frames of " << c.frameSeconds;
    }
    EXPECT_DOUBLE_EQ(counter->seenDelta, 0.02);
}

TEST_F(MainLoopTest, EndOfFrameWorkThenDraw) {
    std::vector<std::string> order;
    MainLoop::setDrawHook([&] { order.push_back("draw"); });
    // This callback runs once, while the draw hook stays set, so the second frame adds just
    // another "draw".
    MainLoop::atEndOfFrame([&] { order.push_back("end"); });
    frame();
    frame();
    EXPECT_EQ(order, (std::vector<std::string>{"end", "draw", "draw"}));
}

TEST_F(MainLoopTest, ClocksAdvancePerFrame) {
    Time::setTimeScale(2);
    // A frame without an argument lasts 1/30 s: three make 0.1 s of unscaled time and, at scale 2,
    // 0.2 s of game time.
    frames(3);
    EXPECT_EQ(Time::frameCount(), 3);
    EXPECT_NEAR(Time::unscaledTime(), 0.1, 1e-9);
    EXPECT_NEAR(Time::time(), 0.2, 1e-9);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 0.1, 1e-9);
    // A long stall counts as the longest allowed frame.
    frame(5);
    // The cap applies before the scale, so the scaled delta may be twice the maximum.
    EXPECT_NEAR(Time::deltaTime(), 2 * Time::maximumDeltaTime(), 1e-9);
}

TEST_F(MainLoopTest, ManualWallClockMovesWithTheClock) {
    auto start = std::chrono::system_clock::time_point{} + std::chrono::hours(24 * 365 * 50);
    Time::setManualWallClock(start);
    // The wall clock takes the full 1.5 s; the cap on a frame's game time does not shorten it.
    frame(1.5);
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(Time::utcNow() - start).count(),
              1500);
}

TEST_F(MainLoopTest, RunStopsOnQuitOrLimits) {
    engine::Application::setTargetFrameRate(0);
    EXPECT_EQ(MainLoop::run(4, -1), 4);
    struct Quitter : engine::Component {
        void Update() override { engine::Application::quit(); }
    };
    GameObject::create("Q")->addComponent<Quitter>();
    // The frame in which quit() is called still finishes and counts, hence 1 rather than 0.
    EXPECT_EQ(MainLoop::run(100, -1), 1);
}

TEST_F(MainLoopTest, RunReturnsRightAfterItsLastFrame) {
    struct Quitter : engine::Component {
        void Update() override { engine::Application::quit(); }
    };
    struct Case {
        const char* limit;
        long maxFrames;
        double maxSeconds;
        bool quits;
    };
    for (Case c : {Case{"frames", 1, -1, false}, Case{"seconds", -1, 0.5, false},
                   Case{"quit", -1, -1, true}}) {
        // Clears the state left by the previous case. The quitting case comes last because its
        // object stays in the scene and would end later runs too.
        engine::Application::reset();
        // At one frame per second a wait after the last frame would last a second.
        engine::Application::setTargetFrameRate(1);
        if (c.quits) GameObject::create("Q")->addComponent<Quitter>();
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(MainLoop::run(c.maxFrames, c.maxSeconds), 1) << c.limit;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500))
            << c.limit;
    }
}

TEST_F(MainLoopTest, FinishedWebRequestsReportInTheNextFrame) {
    auto folder = scratchFolder("web");
    std::ofstream(folder / "note.txt") << "hello";
    auto request = engine::WebRequest::get("file://" + (folder / "note.txt").string());
    std::string received;
    request->onCompleted([&](engine::WebRequest& done) { received = done.text(); });
    request->send();
    // Once this returns the transfer is over, so an empty text below means the callback is held
    // back, not that the data is late.
    ASSERT_TRUE(request->waitForCompletion(10));
    EXPECT_EQ(received, "");  // never on the worker, nor before the frame
    frame();
    EXPECT_EQ(received, "hello");
    std::filesystem::remove_all(folder);
}

TEST_F(MainLoopTest, OffThreadLogLinesArriveInTheNextFrame) {
    // Joining first makes sure the line was already logged when the test checks that it has not
    // arrived yet.
    std::thread([] { engine::Log::warning("from a worker"); }).join();
    EXPECT_FALSE(logged("from a worker"));
    frame();
    EXPECT_TRUE(logged("from a worker"));
}

TEST_F(MainLoopTest, FrameStepsRunAfterTheirPhaseAndMayRemoveThemselves) {
    std::vector<std::string> journal;
    auto* recorder = engine::GameObject::create("a")->addComponent<Recorder>(&journal);
    engine::MainLoop::setFrameStep("late", engine::FramePhase::LateUpdate,
                                   [&] { journal.push_back("step:late"); });
    engine::MainLoop::setFrameStep("once", engine::FramePhase::Update, [&] {
        journal.push_back("step:once");
        // The step is removed while the steps of its phase are being run; "update", registered
        // after it, must still run.
        engine::MainLoop::removeFrameStep("once");
    });
    engine::MainLoop::setFrameStep("update", engine::FramePhase::Update,
                                   [&] { journal.push_back("step:update"); });
    frame();
    // The first frame includes "step:once", so the comparison covers the second frame alone.
    journal.clear();
    frame();
    // The steps capture the local journal by reference and must be gone before it is destroyed;
    // the recorder's pointer is cleared for the same reason.
    engine::MainLoop::removeFrameStep("late");
    engine::MainLoop::removeFrameStep("update");
    recorder->journal_ = nullptr;
    // The number of fixed steps varies by frame: 1/30 s gives one step of 0.02 s at first, then
    // two with the remainder.
    std::erase(journal, "a:FixedUpdate");
    EXPECT_EQ(journal,
              (std::vector<std::string>{"a:Update", "step:update", "a:LateUpdate", "step:late"}));
}
