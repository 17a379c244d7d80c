/*
 * Carries a component from Awake to teardown and keeps its named operations and routines.
 * refreshRunning compares the wanted state with the flags and makes the callbacks that are due,
 * while teardown runs the last callbacks and drops routines, delayed calls and operations. Delayed
 * calls are stored in the main loop under the component, so they have to be cancelled there.
 */
#include "engine/scene/Component.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"
#include "engine/scene/DelayedCalls.h"
#include "engine/scene/MainLoop.h"

namespace engine {

Transform* Component::transform() const {
    return gameObject_->transform();
}
const std::string& Component::name() const {
    return gameObject_->name();
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    refreshRunning();
}

void Component::readFields(const ComponentFields&) {}

// A name has one handler: registering it again replaces the handler and keeps its place in the
// list.
void Component::registerOperation(std::string name, OperationHandler handler) {
    auto it = std::find_if(operations_.begin(), operations_.end(),
                           [&](const auto& entry) { return entry.first == name; });
    if (it != operations_.end()) {
        it->second = std::move(handler);
        return;
    }
    operations_.emplace_back(std::move(name), std::move(handler));
}

void Component::registerOperation(std::string name, std::function<void()> handler) {
    registerOperation(std::move(name),
                      [handler = std::move(handler)](const std::string&) { handler(); });
}

const OperationHandler* Component::findOperation(std::string_view name) const {
    for (const auto& [opName, handler] : operations_) {
        if (opName == name) return &handler;
    }
    return nullptr;
}

bool Component::hasOperation(std::string_view name) const {
    return findOperation(name) != nullptr;
}

bool Component::callOperation(std::string_view name, const std::string& text) {
    const OperationHandler* handler = findOperation(name);
    if (!handler) return false;
    runOperation(*handler, name, text);
    return true;
}

void Component::runOperation(const OperationHandler& handler, std::string_view name,
                             const std::string& text) {
    // A copy: the handler may register or replace operations while it runs.
    OperationHandler call = handler;
    Log::contained([&] { call(text); },
                   [&] { return "operation " + std::string(name) + " on " + this->name(); });
}

RoutineHandle Component::startRoutine(Routine routine) {
    if (isDestroying() || isDestroyed()) {
        Log::warning("routine not started: its component on " + name() + " is being destroyed");
        return {};
    }
    // Finished frames are cleared out at each start, which keeps the list from growing with every
    // routine.
    std::erase_if(routines_, [](const auto& frame) { return frame->done(); });
    auto frame = std::make_shared<RoutineFrame>(std::move(routine), this);
    routines_.push_back(frame);
    MainLoop::addRoutine(frame);
    // The list already holds the frame, so the routine can stop itself during this first run; the
    // local pointer keeps the frame alive until it returns.
    frame->resume();
    return RoutineHandle(frame);
}

void Component::stopRoutine(const RoutineHandle& handle) {
    auto frame = handle.frame().lock();
    if (frame) std::erase(routines_, frame);
}

void Component::stopAllRoutines() {
    routines_.clear();
}

void Component::invoke(std::string_view operation, double delay) {
    MainLoop::delayedCalls().add(*this, std::string(operation), delay, 0);
}

void Component::invokeRepeating(std::string_view operation, double delay, double interval) {
    // An interval of 0 is what invoke passes for a single call, so it cannot stand for repeating.
    if (interval <= 0) {
        Log::error("repeated call of " + std::string(operation) +
                   " refused: the interval must be positive");
        return;
    }
    MainLoop::delayedCalls().add(*this, std::string(operation), delay, interval);
}

void Component::cancelInvoke(std::string_view operation) {
    MainLoop::delayedCalls().cancel(this, operation);
}
void Component::cancelInvoke() {
    MainLoop::delayedCalls().cancelAll(this);
}
bool Component::isInvoking(std::string_view operation) const {
    return MainLoop::delayedCalls().pending(this, operation);
}

// Awake depends on the object being active, not on enabled_, and runs once. Each flag is set
// before its callback, so a callback that calls setEnabled comes back in here with the new state
// and does not repeat itself.
void Component::refreshRunning() {
    if (isDestroyed()) return;
    if (gameObject_->activeInHierarchy() && !awoken_) {
        awoken_ = true;
        safeCall(&Component::Awake, "Awake");
    }
    // Worked out after Awake, which may have disabled or destroyed the component.
    bool want = runsInLoop_ && enabled_ && gameObject_->activeInHierarchy() && !isDestroyed();
    if (want == running_) return;
    running_ = want;
    if (want) {
        MainLoop::addRunning(this);
        safeCall(&Component::OnEnable, "OnEnable");
    } else {
        MainLoop::removeRunning(this);
        safeCall(&Component::OnDisable, "OnDisable");
    }
}

void Component::skipFromNowOn(Skips call) {
    skips_ |= call;
    MainLoop::refreshRunning(this);
}

void Component::markDestroying() {
    Object::markDestroying();
    MainLoop::refreshRunning(this);
}

// The order matters: OnDisable comes before OnDestroy, and the clearing follows both, so delayed
// calls they added are cancelled too. keepAlive holds the component until the end, whatever detach
// lets go of. A component that never woke gets no OnDestroy.
void Component::teardown() {
    if (isDestroyed()) return;
    auto keepAlive = shared_from_this();
    if (running_) {
        running_ = false;
        MainLoop::removeRunning(this);
        safeCall(&Component::OnDisable, "OnDisable");
    }
    if (awoken_) safeCall(&Component::OnDestroy, "OnDestroy");
    routines_.clear();
    MainLoop::delayedCalls().cancelAll(this);
    operations_.clear();
    markDestroyed();
    // The transform stays attached, since it is part of its object.
    if (static_cast<Component*>(gameObject_->transform()) != this) gameObject_->detach(this);
}

void Component::safeCall(void (Component::*callback)(), const char* what) {
    // The call through the member pointer is virtual, so the subclass's override runs.
    Log::contained([&] { (this->*callback)(); },
                   [&] { return std::string(what) + " of a component on " + name(); });
}

}  // namespace engine
