/*
 * Passes log lines from callers to a worker thread, which appends them to the day's file. WriteLog
 * pushes onto the queue and run takes lines off the front and hands them to WriteMsg. queueLock_
 * guards the queue and its two flags and m_locker guards the stream; run lets go of the first
 * before WriteMsg takes the second, so callers can queue during a disk write.
 */
#include "core/LogWriter.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/storage/FileSystem.h"
#include "engine/time/WallClock.h"

namespace {

std::unique_ptr<LogWriter>& instance() {
    static std::unique_ptr<LogWriter> writer;
    return writer;
}

// 5 March 2024 gives "20240305" and so "log_20240305.txt". The pattern must contain "{0}": without
// it find returns npos and replace throws.
std::string fileNameFor(engine::DateTime day) {
    char date[16];
    std::snprintf(date, sizeof date, "%04d%02d%02d", day.year(), day.month(), day.day());
    std::string name = LogWriter::m_logFileName;
    return name.replace(name.find("{0}"), 3, date);
}

}  // namespace

LogWriter& LogWriter::getInstance() {
    auto& writer = instance();
    if (!writer) writer.reset(new LogWriter());
    return *writer;
}

void LogWriter::reset() {
    instance().reset();
}

LogWriter::LogWriter()
    : m_logDirectoryName(engine::Application::storageFolder().string() + "/log/"),
      m_logFilePath(m_logDirectoryName + fileNameFor(engine::WallClock::localNow())) {
    engine::FileSystem::makeDirectories(m_logDirectoryName);
    // A second start on the same day adds to the day's file instead of overwriting its start.
    auto stream = std::make_unique<std::ofstream>(m_logFilePath, std::ios::binary | std::ios::app);
    if (*stream) {
        m_stream = std::move(stream);
    } else {
        engine::Log::error("log file cannot be opened: " + m_logFilePath);
    }
    // Started last, since run uses the stream and the path set up above.
    worker_ = std::thread([this] { run(); });
}

LogWriter::~LogWriter() {
    {
        std::lock_guard lock(queueLock_);
        // Set under the lock, so the worker cannot miss it between testing its condition and going
        // to sleep.
        stopping_ = true;
    }
    queued_.notify_one();
    // The worker empties the queue before it ends, so the file may be closed only after the join.
    worker_.join();
    Release();
}

void LogWriter::WriteLog(std::string line) {
    if (engine::Application::platform() == engine::Platform::IPhone) {
        WriteMsg(line);
        return;
    }
    {
        std::lock_guard lock(queueLock_);
        queue_.push_back(std::move(line));
    }
    queued_.notify_one();
}

void LogWriter::run() {
    std::unique_lock lock(queueLock_);
    while (true) {
        queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // An empty queue here means stopping_ is set; while lines remain they are still written,
        // even when stopping.
        if (queue_.empty()) return;
        std::string line = std::move(queue_.front());
        queue_.pop_front();
        // Marks the line that has left the queue but is not yet written; without it
        // waitUntilWritten could return too early.
        writing_ = true;
        lock.unlock();
        WriteMsg(line);
        lock.lock();
        writing_ = false;
        if (queue_.empty()) drained_.notify_all();
    }
}

void LogWriter::WriteMsg(const std::string& line) {
    {
        std::lock_guard lock(m_locker);
        if (!m_stream) return;
        *m_stream << line << '\n';
        m_stream->flush();
        if (*m_stream) return;
        m_stream.reset();
    }
    // Logged outside the lock: on the main thread a listener may write again at once.
    engine::Log::error("log file write failed, file closed: " + m_logFilePath);
}

void LogWriter::Release() {
    std::lock_guard lock(m_locker);
    m_stream.reset();
}

void LogWriter::waitUntilWritten() {
    std::unique_lock lock(queueLock_);
    drained_.wait(lock, [this] { return queue_.empty() && !writing_; });
}
