/*
 * Suspends and resumes coroutines by frame and phase. A wait function fills in a RoutineWait,
 * co_await hands it to the promise through arm, and RoutineFrame later checks it against the
 * current phase and clocks. The coroutine handle has one owner at a time, first Routine and then
 * RoutineFrame, whose destructor frees it.
 */
#include "engine/scene/Routine.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/MainLoop.h"
#include "engine/time/Time.h"

namespace engine {

namespace {

// Clocks are sums of frame deltas; a wait of 0.1 s must not miss by a rounding error.
constexpr double kClockTolerance = 1e-9;

RoutineWait makeWait(RoutineWait::Kind kind) {
    RoutineWait wait;
    wait.kind = kind;
    return wait;
}

}  // namespace

RoutineWait nextFrame() {
    return makeWait(RoutineWait::Kind::NextFrame);
}
RoutineWait endOfFrame() {
    return makeWait(RoutineWait::Kind::EndOfFrame);
}
RoutineWait waitSeconds(double scaledSeconds) {
    RoutineWait wait = makeWait(RoutineWait::Kind::ScaledSeconds);
    wait.seconds = scaledSeconds;
    return wait;
}
RoutineWait waitRealSeconds(double seconds) {
    RoutineWait wait = makeWait(RoutineWait::Kind::RealSeconds);
    wait.seconds = seconds;
    return wait;
}
RoutineWait waitUntil(std::function<bool()> predicate) {
    RoutineWait wait = makeWait(RoutineWait::Kind::Until);
    wait.predicate = std::move(predicate);
    return wait;
}
RoutineWait waitFor(std::shared_ptr<const AsyncOperation> operation) {
    RoutineWait wait = makeWait(RoutineWait::Kind::Operation);
    wait.operation = std::move(operation);
    return wait;
}

// Rethrows the current exception inside the logging call. Returning normally then takes the
// coroutine to its final suspension, so done() becomes true.
void Routine::promise_type::unhandled_exception() {
    Log::contained([] { throw; }, [] { return "routine"; });
}

// Turns a duration into a deadline: 0.5 seconds armed at time 10 gives 10.5. Other kinds leave
// until alone, and due ignores it for them.
void Routine::promise_type::arm(RoutineWait next) {
    wait = std::move(next);
    armedFrame = Time::frameCount();
    armedPhase = MainLoop::phase();
    if (wait.kind == RoutineWait::Kind::ScaledSeconds) until = Time::time() + wait.seconds;
    if (wait.kind == RoutineWait::Kind::RealSeconds)
        until = Time::realtimeSinceStartup() + wait.seconds;
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

// Empties the passed routine, whose destructor would otherwise free the same coroutine.
RoutineFrame::RoutineFrame(Routine routine, const Component* owner)
    : handle_(std::exchange(routine.handle_, {})), owner_(owner) {}

RoutineFrame::~RoutineFrame() {
    if (handle_) handle_.destroy();
}

// Ignores the armed wait. The check matters because resuming a finished coroutine is undefined.
void RoutineFrame::resume() {
    if (!done()) handle_.resume();
}

void RoutineFrame::resumeIfDue(FramePhase phase) {
    if (!done() && due(phase)) handle_.resume();
}

bool RoutineFrame::due(FramePhase phase) const {
    const auto& promise = handle_.promise();
    using Kind = RoutineWait::Kind;
    bool laterFrame = Time::frameCount() > promise.armedFrame;
    const RoutineWait& wait = promise.wait;
    // Armed earlier in the frame, it is met this frame; armed during the end-of-frame phase or
    // after, in the next. This relies on the order of the FramePhase values.
    if (wait.kind == Kind::EndOfFrame) {
        return phase == FramePhase::EndOfFrame &&
               (laterFrame || promise.armedPhase < FramePhase::EndOfFrame);
    }
    if (phase != FramePhase::Routines) return false;
    if (wait.kind == Kind::NextFrame) return laterFrame;
    // Even a wait of 0 seconds armed in the routines phase lasts until the next frame.
    if (!laterFrame && promise.armedPhase >= FramePhase::Routines) return false;
    switch (wait.kind) {
        case Kind::ScaledSeconds:
            // Ten steps of 0.1 add up to slightly under 1, which would cost a one-second wait
            // another frame without the tolerance.
            return Time::time() + kClockTolerance >= promise.until;
        case Kind::RealSeconds:
            return Time::realtimeSinceStartup() + kClockTolerance >= promise.until;
        case Kind::Until:
            // An empty predicate counts as met, as does a null operation below.
            return !wait.predicate || wait.predicate();
        case Kind::Operation:
            return !wait.operation || wait.operation->isDone();
        default:
            return true;
    }
}

}  // namespace engine
