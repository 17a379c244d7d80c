#pragma once

#include <atomic>
#include <functional>
#include <mutex>

namespace engine {

// One job of a WorkerPool, held by whoever submitted it so that it can be cancelled.
class WorkerJob {
  public:
    using Work = std::function<void(const WorkerJob& job)>;

    WorkerJob(Work work, int priority);
    WorkerJob(const WorkerJob&) = delete;
    WorkerJob& operator=(const WorkerJob&) = delete;

    // Never waits: a job still queued is dropped (its work released here, never run); a running
    // one sees isCancelled() and is expected to stop early. True when this call dropped the work
    // before it started, so that the owner knows it will never run.
    bool cancel();
    bool isCancelled() const { return cancelled_.load(std::memory_order_acquire); }
    int priority() const { return priority_; }

  private:
    friend class WorkerPool;
    // The work to run, or nothing when the job was cancelled first; a worker calls it once.
    Work take();

    const int priority_;
    std::atomic<bool> cancelled_{false};
    std::mutex lock_;
    Work work_;
    bool taken_ = false;
};

}  // namespace engine
