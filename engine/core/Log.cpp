#include "engine/core/Log.h"

#include <atomic>
#include <cstdio>
#include <deque>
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

struct LogState {
    std::mutex mutex;
    std::vector<std::pair<std::size_t, LogListener>> listeners;
    std::size_t nextId = 1;
    std::deque<PendingLine> offThread;
    // Main thread only, like delivery.
    LogFilter filter;
    // Atomic: every message and log line asks for it.
    std::atomic<std::thread::id> mainThread{std::this_thread::get_id()};
    std::atomic<bool> echo{true};
};

LogState& state() {
    static LogState s;
    return s;
}

// Depth of delivery on the main thread: a line logged by a listener is delivered once more,
// a line logged while delivering that one only reaches stderr.
thread_local int deliveryDepth = 0;

void echoLine(LogType type, const std::string& text) {
    if (!state().echo.load() || type == LogType::Log) return;
    static const char* const names[] = {"error", "assert", "warning", "info", "exception"};
    std::fprintf(stderr, "[%s] %s\n", names[static_cast<int>(type)], text.c_str());
}

void deliver(PendingLine& line) {
    if (state().filter) state().filter(line.text, line.stackTrace);
    echoLine(line.type, line.text);
    if (deliveryDepth > 1) return;
    std::vector<LogListener> copy;
    {
        std::lock_guard lock(state().mutex);
        for (auto& [id, listener] : state().listeners) copy.push_back(listener);
    }
    ++deliveryDepth;
    try {
        for (auto& listener : copy) listener(line.text, line.stackTrace, line.type);
    } catch (...) {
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

void Log::write(LogType type, std::string_view text, std::string_view stackTrace) {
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
    std::size_t id = state().nextId++;
    state().listeners.emplace_back(id, std::move(listener));
    return id;
}

void Log::removeListener(std::size_t id) {
    std::lock_guard lock(state().mutex);
    std::erase_if(state().listeners, [id](const auto& entry) { return entry.first == id; });
}

void Log::removeAllListeners() {
    std::lock_guard lock(state().mutex);
    state().listeners.clear();
}

void Log::deliverPending() {
    if (!isMainThread()) return;
    std::deque<PendingLine> lines;
    {
        std::lock_guard lock(state().mutex);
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
