#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "engine/core/WorkerJob.h"

namespace engine {

// A fixed set of worker threads taking jobs from a bounded queue, higher priority first and in
// order of submission within a priority. Submitting and cancelling never wait; results go back
// to the main thread through whatever queue the job's owner drains there.
class WorkerPool {
  public:
    WorkerPool(std::size_t threads, std::size_t capacity);
    // Cancels every job, then waits for the running ones to return.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The engine's pool, one thread per core (at least two).
    static WorkerPool& shared();

    // Null, and the work released unrun, when `capacity` jobs are already waiting.
    std::shared_ptr<WorkerJob> submit(WorkerJob::Work work, int priority = 0);

    std::size_t threadCount() const { return threads_.size(); }
    // Jobs waiting for a thread, cancelled ones not counted.
    std::size_t waiting() const;

  private:
    void serve();
    void dropCancelled();

    const std::size_t capacity_;
    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<WorkerJob>> queue_;
    std::set<std::shared_ptr<WorkerJob>> running_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace engine
