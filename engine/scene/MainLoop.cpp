#include "engine/scene/MainLoop.h"

#include <bit>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/Component.h"
#include "engine/scene/DelayedCalls.h"
#include "engine/scene/Messenger.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/time/Time.h"
#include "engine/web/WebRequest.h"

namespace engine {
namespace {

// A running component with a copy of what the loop checks, so that passing by a component that
// wants no call reads only this list.
struct Running {
    Component* component;
    std::uint8_t state;
};

// Beside the component's own skips.
constexpr std::uint8_t kStarted = 16;
constexpr std::uint8_t kDestroying = 32;

struct LoopState {
    // Components in the order they started running; null where one stopped (compacted later).
    std::vector<Running> running;
    std::size_t stopped = 0;
    // Of the running components: how many wait for Start, and how many have not left each call
    // to the base, so that a pass nobody needs is left out.
    std::size_t unstarted = 0;
    std::size_t wanting[3] = {};  // by the bit of the call's skip
    std::vector<std::weak_ptr<Object>> destroyQueue;
    std::vector<std::function<void()>> endOfFrame;
    std::function<void()> draw;
    std::vector<std::weak_ptr<RoutineFrame>> routines;
    DelayedCalls delayed;
    FramePhase phase = FramePhase::Idle;
};

// Never destroyed, like the frame steps: an object that another static destroys on its way out
// still leaves the loop's lists.
LoopState& state() {
    static auto* s = new LoopState;
    return *s;
}

struct FrameStep {
    std::string name;
    FramePhase phase;
    std::function<void()> step;
};

struct FrameSteps {
    std::vector<FrameStep> list;
    // While steps run, removed ones are only emptied and go once the run is over.
    bool running = false;
};

FrameSteps& frameSteps() {
    static auto* steps = new FrameSteps;
    return *steps;
}

void runFrameSteps(FramePhase phase) {
    auto& steps = frameSteps();
    steps.running = true;
    for (std::size_t i = 0; i < steps.list.size(); ++i) {
        if (steps.list[i].phase != phase || !steps.list[i].step) continue;
        // A copy: the step may add steps while it runs.
        auto step = steps.list[i].step;
        step();
    }
    steps.running = false;
    std::erase_if(steps.list, [](const FrameStep& s) { return !s.step; });
}

}  // namespace

// The frame's steps; a member of MainLoop, so it may reach the components' bookkeeping.
struct MainLoop::FrameRunner {
    static std::uint8_t stateOf(const Component& component) {
        return static_cast<std::uint8_t>(component.skips_ | (component.started_ ? kStarted : 0) |
                                         (component.isDestroying() ? kDestroying : 0));
    }

    static std::size_t& wanting(Component::Skips skip) {
        return state().wanting[std::countr_zero(static_cast<unsigned>(skip))];
    }

    // Counts an entry's state in (+1) or out (-1).
    static void count(std::uint8_t entryState, int sign) {
        if (!(entryState & kStarted)) state().unstarted += sign;
        for (auto skip :
             {Component::kSkipsUpdate, Component::kSkipsFixedUpdate, Component::kSkipsLateUpdate}) {
            if (!(entryState & skip)) wanting(skip) += sign;
        }
    }

    static void setState(Running& entry, std::uint8_t entryState) {
        count(entry.state, -1);
        entry.state = entryState;
        count(entryState, +1);
    }

    // The started components that are not going and have not left this call to the base.
    static void callStarted(Component::Skips skip, void (Component::*callback)(),
                            const char* what) {
        if (wanting(skip) == 0) return;
        auto& running = state().running;
        // New components go to the end and wait for their Start in the next frame.
        std::size_t count = running.size();
        for (std::size_t i = 0; i < count; ++i) {
            if ((running[i].state & (kStarted | kDestroying | skip)) != kStarted) continue;
            running[i].component->safeCall(callback, what);
        }
    }

    static void startNewComponents() {
        if (state().unstarted == 0) return;
        auto& running = state().running;
        std::size_t count = running.size();
        for (std::size_t i = 0; i < count; ++i) {
            Component* component = running[i].component;
            if (!component || (running[i].state & (kStarted | kDestroying))) continue;
            component->started_ = true;
            setState(running[i], running[i].state | kStarted);
            component->safeCall(&Component::Start, "Start");
        }
    }

    static void fixedSteps() {
        // A small tolerance so that steps summing to the frame time are not put off by rounding.
        while (Time::fixedTime() + Time::fixedDeltaTime() <= Time::time() + 1e-9) {
            Time::beginFixedStep();
            callStarted(Component::kSkipsFixedUpdate, &Component::FixedUpdate, "FixedUpdate");
            Time::endFixedStep();
        }
    }

    static void resumeRoutines(FramePhase phase) {
        auto& routines = state().routines;
        std::size_t count = routines.size();
        for (std::size_t i = 0; i < count; ++i) {
            auto frame = routines[i].lock();
            if (!frame || frame->done() || frame->owner()->isDestroying()) continue;
            frame->resumeIfDue(phase);
        }
    }

    static void destroyQueued() {
        auto& queue = state().destroyQueue;
        std::vector<std::weak_ptr<Object>> batch;
        // OnDestroy may destroy more; those go in the same frame.
        while (!queue.empty()) {
            batch.swap(queue);
            for (auto& weak : batch) {
                if (auto object = weak.lock()) object->teardown();
            }
            batch.clear();
        }
        // The emptied list goes back, so that queueing allocates nothing in steady state.
        queue.swap(batch);
    }

    static void runEndOfFrameWork() {
        auto work = std::move(state().endOfFrame);
        state().endOfFrame.clear();
        for (auto& item : work) item();
    }

    static void compact() {
        auto& s = state();
        std::erase_if(s.routines, [](const auto& weak) {
            auto frame = weak.lock();
            return !frame || frame->done();
        });
        if (s.stopped == 0) return;
        std::size_t kept = 0;
        for (const Running& entry : s.running) {
            if (!entry.component) continue;
            entry.component->liveIndex_ = kept;
            s.running[kept++] = entry;
        }
        s.running.resize(kept);
        s.stopped = 0;
    }

    static void quitAll() {
        auto running = state().running;
        for (const Running& entry : running) {
            if (entry.component)
                entry.component->safeCall(&Component::OnApplicationQuit, "OnApplicationQuit");
        }
    }
};

FramePhase MainLoop::phase() {
    return state().phase;
}

void MainLoop::runFrame() {
    auto& s = state();
    if (s.phase != FramePhase::Idle) {
        Log::error("a frame cannot start inside another frame");
        return;
    }
    FrameRunner::compact();
    Time::beginFrame();
    Log::deliverPending();
    Messenger::deliverPending();
    // Transfers that finished on the workers since the last frame report before Update.
    WebRequest::pumpCompletions();
    s.phase = FramePhase::Start;
    FrameRunner::startNewComponents();
    s.phase = FramePhase::FixedUpdate;
    FrameRunner::fixedSteps();
    s.phase = FramePhase::Update;
    FrameRunner::callStarted(Component::kSkipsUpdate, &Component::Update, "Update");
    runFrameSteps(FramePhase::Update);
    s.phase = FramePhase::Routines;
    FrameRunner::resumeRoutines(FramePhase::Routines);
    s.delayed.run(Time::time());
    s.phase = FramePhase::LateUpdate;
    FrameRunner::callStarted(Component::kSkipsLateUpdate, &Component::LateUpdate, "LateUpdate");
    runFrameSteps(FramePhase::LateUpdate);
    s.phase = FramePhase::EndOfFrame;
    FrameRunner::resumeRoutines(FramePhase::EndOfFrame);
    FrameRunner::runEndOfFrameWork();
    FrameRunner::destroyQueued();
    SceneManager::loadPending();
    s.phase = FramePhase::Draw;
    if (s.draw) s.draw();
    s.phase = FramePhase::Idle;
    FrameRunner::compact();
}

long MainLoop::run(long maxFrames, double maxSeconds) {
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    auto nextFrame = start;
    long frames = 0;
    // Whether a frame starting at `at` would be one too many.
    auto finished = [&](Clock::time_point at) {
        return Application::isQuitRequested() || (maxFrames >= 0 && frames >= maxFrames) ||
               (maxSeconds >= 0 && std::chrono::duration<double>(at - start).count() >= maxSeconds);
    };
    while (!finished(Clock::now())) {
        runFrame();
        ++frames;
        int rate = Application::targetFrameRate();
        if (rate <= 0) continue;
        nextFrame +=
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
        auto now = Clock::now();
        // After a stall, pace from now instead of racing to catch up.
        if (nextFrame < now) nextFrame = now;
        // The last frame is not followed by a wait.
        if (finished(nextFrame)) break;
        std::this_thread::sleep_until(nextFrame);
    }
    return frames;
}

void MainLoop::shutdown() {
    FrameRunner::quitAll();
    KeyValueStore::save();
    SceneManager::reset();
    FrameRunner::destroyQueued();
    FrameRunner::compact();
}

void MainLoop::reset() {
    SceneManager::reset();
    auto& s = state();
    s.destroyQueue.clear();
    s.endOfFrame.clear();
    s.draw = nullptr;
    s.routines.clear();
    s.delayed.clear();
    s.phase = FramePhase::Idle;
    FrameRunner::compact();
}

void MainLoop::setDrawHook(std::function<void()> draw) {
    state().draw = std::move(draw);
}
void MainLoop::atEndOfFrame(std::function<void()> work) {
    state().endOfFrame.push_back(std::move(work));
}
void MainLoop::setFrameStep(std::string name, FramePhase phase, std::function<void()> step) {
    removeFrameStep(name);
    frameSteps().list.push_back({std::move(name), phase, std::move(step)});
}
void MainLoop::removeFrameStep(std::string_view name) {
    auto& steps = frameSteps();
    for (auto& s : steps.list) {
        if (s.name == name) s.step = nullptr;
    }
    if (!steps.running) std::erase_if(steps.list, [](const FrameStep& s) { return !s.step; });
}
DelayedCalls& MainLoop::delayedCalls() {
    return state().delayed;
}
std::size_t MainLoop::runningCount() {
    return state().running.size() - state().stopped;
}

void MainLoop::addRunning(Component* component) {
    component->liveIndex_ = state().running.size();
    state().running.push_back({component, FrameRunner::stateOf(*component)});
    FrameRunner::count(state().running.back().state, +1);
}

void MainLoop::removeRunning(Component* component) {
    auto& running = state().running;
    if (component->liveIndex_ < running.size() &&
        running[component->liveIndex_].component == component) {
        FrameRunner::count(running[component->liveIndex_].state, -1);
        running[component->liveIndex_] = {nullptr, 0};
        ++state().stopped;
    }
}

void MainLoop::refreshRunning(Component* component) {
    auto& running = state().running;
    if (component->liveIndex_ < running.size() &&
        running[component->liveIndex_].component == component)
        FrameRunner::setState(running[component->liveIndex_], FrameRunner::stateOf(*component));
}

void MainLoop::queueDestroy(Object* object) {
    state().destroyQueue.push_back(object->weak_from_this());
}

void MainLoop::addRoutine(const std::shared_ptr<RoutineFrame>& frame) {
    state().routines.push_back(frame);
}

}  // namespace engine
