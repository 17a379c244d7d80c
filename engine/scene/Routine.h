#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "engine/core/AsyncOperation.h"
#include "engine/scene/FramePhase.h"

namespace engine {

class Component;

// What a suspended routine waits for; made by the wait functions below.
struct RoutineWait {
    enum class Kind { NextFrame, EndOfFrame, ScaledSeconds, RealSeconds, Until, Operation };
    Kind kind = Kind::NextFrame;
    double seconds = 0;
    std::function<bool()> predicate;
    std::shared_ptr<const AsyncOperation> operation;

    bool await_ready() const noexcept { return false; }
    template <typename Promise>
    void await_suspend(std::coroutine_handle<Promise> handle) {
        handle.promise().arm(std::move(*this));
    }
    void await_resume() const noexcept {}
};

RoutineWait nextFrame();
RoutineWait endOfFrame();
RoutineWait waitSeconds(double scaledSeconds);
RoutineWait waitRealSeconds(double seconds);
RoutineWait waitUntil(std::function<bool()> predicate);
RoutineWait waitFor(std::shared_ptr<const AsyncOperation> operation);

// A C++20 coroutine run by the main loop for the component that started it. Write routines as
// member functions (a temporary lambda's captures would not outlive the first wait).
class Routine {
  public:
    struct promise_type {
        // Where the armed wait was set up: a wait never completes in the phase that armed it.
        RoutineWait wait;
        std::int64_t armedFrame = 0;
        FramePhase armedPhase = FramePhase::Idle;
        double until = 0;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception();
        void arm(RoutineWait next);
    };

    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

  private:
    friend class RoutineFrame;
    explicit Routine(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
    std::coroutine_handle<promise_type> handle_;
};

// A started routine: owned by its component, resumed by the main loop.
class RoutineFrame {
  public:
    RoutineFrame(Routine routine, const Component* owner);
    ~RoutineFrame();
    RoutineFrame(const RoutineFrame&) = delete;
    RoutineFrame& operator=(const RoutineFrame&) = delete;

    bool done() const { return !handle_ || handle_.done(); }
    const Component* owner() const { return owner_; }
    // Runs to the next wait when the armed one is met in this phase of the frame.
    void resumeIfDue(FramePhase phase);
    void resume();

  private:
    bool due(FramePhase phase) const;

    std::coroutine_handle<Routine::promise_type> handle_;
    const Component* owner_;
};

// The caller's view of a started routine.
class RoutineHandle {
  public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineFrame> frame) : frame_(std::move(frame)) {}
    bool running() const {
        auto frame = frame_.lock();
        return frame && !frame->done();
    }
    const std::weak_ptr<RoutineFrame>& frame() const { return frame_; }

  private:
    std::weak_ptr<RoutineFrame> frame_;
};

}  // namespace engine
