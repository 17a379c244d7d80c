/*
 * Routes a log line to its readers on the main thread. A line written there passes through the
 * filter, the echo and the listeners at once, while one from another thread is queued until
 * deliverPending() sends it the same way. One mutex guards the listener list, the ids and that
 * queue. It is released before a listener runs, so a listener may itself log, add or remove
 * listeners.
 */
#include "engine/core/Log.h"

#include "engine/core/TracedError.h"

#include <atomic>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {
namespace {

struct PendingLine {
    LogType type;
    std::string text;
    std::string stackTrace;
};

struct Listener {
    Listener(std::size_t id, LogListener call) : id(id), call(std::move(call)) {}
    std::size_t id;
    LogListener call;
    // Set on removal, so that a delivery under way skips it from then on.
    std::atomic<bool> removed{false};
};

struct LogState {
    std::mutex mutex;
    std::vector<std::shared_ptr<Listener>> listeners;
    std::size_t nextId = 1;
    std::deque<PendingLine> offThread;
    // Main thread only, like delivery.
    LogFilter filter;
    // Atomic: every message and log line asks for it.
    std::atomic<std::thread::id> mainThread{std::this_thread::get_id()};
    std::atomic<bool> echo{true};
};

// Built on first use, so logging works even while other static objects are being constructed.
LogState& state() {
    static LogState s;
    return s;
}

// Depth of delivery on the main thread: a line logged by a listener is delivered once more,
// a line logged while delivering that one only reaches stderr.
thread_local int deliveryDepth = 0;

void echoLine(LogType type, const std::string& text) {
    if (!state().echo.load() || type == LogType::Log) return;
    // Indexed by the number of the LogType, so the order must follow the enum.
    static const char* const names[] = {"error", "assert", "warning", "info", "exception"};
    std::fprintf(stderr, "[%s] %s\n", names[static_cast<int>(type)], text.c_str());
}

void deliver(PendingLine& line) {
    if (state().filter) state().filter(line.text, line.stackTrace);
    echoLine(line.type, line.text);
    // Ends the recursion of a listener that logs: the depth is 0 for an outside line, 1 for a line
    // that listener logs and 2 for one logged while delivering that.
    if (deliveryDepth > 1) return;
    std::vector<std::shared_ptr<Listener>> copy;
    {
        std::lock_guard lock(state().mutex);
        // The copied pointers keep the loop valid and the listeners alive while the list changes
        // under them.
        copy = state().listeners;
    }
    ++deliveryDepth;
    try {
        for (auto& listener : copy) {
            if (!listener->removed.load()) listener->call(line.text, line.stackTrace, line.type);
        }
    } catch (...) {
        // Without this a throwing listener would leave the depth raised, and later lines would
        // stop reaching listeners.
        --deliveryDepth;
        throw;
    }
    --deliveryDepth;
}

}  // namespace

void Log::info(std::string_view text) {
    write(LogType::Log, text);
}
void Log::warning(std::string_view text) {
    write(LogType::Warning, text);
}
void Log::error(std::string_view text) {
    write(LogType::Error, text);
}
void Log::exception(std::string_view text, std::string_view stackTrace) {
    write(LogType::Exception, text, stackTrace);
}

void Log::caught(std::string_view context, const std::exception* error) {
    std::string text = std::string(context) + " failed";
    // Null stands for a thrown object that is no std::exception, so there is no message to add.
    if (!error) {
        exception(text);
        return;
    }
    const auto* traced = dynamic_cast<const TracedError*>(error);
    exception(text + ": " + (traced ? traced->message() : std::string(error->what())),
              traced ? traced->traceback() : std::string());
}

void Log::write(LogType type, std::string_view text, std::string_view stackTrace) {
    // The line owns its text, since the caller's views may be gone by the time a queued line is
    // delivered.
    PendingLine line{type, std::string(text), std::string(stackTrace)};
    if (!isMainThread()) {
        std::lock_guard lock(state().mutex);
        state().offThread.push_back(std::move(line));
        return;
    }
    deliver(line);
}

std::size_t Log::addListener(LogListener listener) {
    std::lock_guard lock(state().mutex);
    // Ids start at 1 and grow, so the id of a removed listener does not match a newer one.
    std::size_t id = state().nextId++;
    state().listeners.push_back(std::make_shared<Listener>(id, std::move(listener)));
    return id;
}

void Log::removeListener(std::size_t id) {
    std::lock_guard lock(state().mutex);
    std::erase_if(state().listeners, [id](const auto& listener) {
        if (listener->id != id) return false;
        listener->removed = true;
        return true;
    });
}

void Log::removeAllListeners() {
    std::lock_guard lock(state().mutex);
    for (auto& listener : state().listeners) listener->removed = true;
    state().listeners.clear();
}

void Log::deliverPending() {
    if (!isMainThread()) return;
    std::deque<PendingLine> lines;
    {
        std::lock_guard lock(state().mutex);
        // Swapping keeps the lock short; lines queued during the delivery wait for the next call.
        lines.swap(state().offThread);
    }
    for (auto& line : lines) deliver(line);
}

void Log::setMainThread() {
    state().mainThread = std::this_thread::get_id();
}

bool Log::isMainThread() {
    return state().mainThread.load() == std::this_thread::get_id();
}

void Log::setFilter(LogFilter filter) {
    state().filter = std::move(filter);
}

void Log::setEcho(bool on) {
    state().echo = on;
}

}  // namespace engine
