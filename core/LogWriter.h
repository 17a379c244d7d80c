#pragma once

#include <condition_variable>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// Writes the daily log file "log_yyyyMMdd.txt" in the storage folder's "log/" on a worker
// thread, one line at a time under one lock and in the order the lines were queued, so the
// main thread never waits for the disk. The date is fixed when the writer is created.
class LogWriter {
  public:
    static constexpr const char* m_logFileName = "log_{0}.txt";

    // Created on first use, from the main thread.
    static LogWriter& getInstance();
    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    // Queues the line and returns at once (on iOS it is written at once).
    void WriteLog(std::string line);
    // Writes and flushes one line under the lock; a failed write stops the file (logged).
    void WriteMsg(const std::string& line);
    // Closes the file; later lines are dropped.
    void Release();
    const std::string& LogPath() const { return m_logDirectoryName; }
    const std::string& filePath() const { return m_logFilePath; }
    // Blocks until every queued line is written (tests, shutdown).
    void waitUntilWritten();

    // Releases and forgets the writer; the next getInstance opens the current storage folder's
    // file (tests).
    static void reset();

  private:
    LogWriter();
    void run();

    std::string m_logDirectoryName;
    std::string m_logFilePath;
    std::unique_ptr<std::ofstream> m_stream;

    static inline std::mutex m_locker;

    std::mutex queueLock_;
    std::condition_variable queued_;
    std::condition_variable drained_;
    std::deque<std::string> queue_;
    bool writing_ = false;
    bool stopping_ = false;
    std::thread worker_;
};
