/*
 * Runs submitted jobs on a fixed set of threads, highest priority first. submit() places a job in
 * a bounded queue and wakes a worker, which moves it to the running set, takes its work and calls
 * it. One lock guards the queue, the running set and the stop flag, and is free while work runs.
 */
#include "engine/core/WorkerPool.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr std::size_t kSharedCapacity = 1024;

}  // namespace

WorkerPool::WorkerPool(std::size_t threads, std::size_t capacity) : capacity_(capacity) {
    threads_.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { serve(); });
}

// Queued jobs are dropped, but running ones are only asked to stop, so the join lasts until they
// return.
WorkerPool::~WorkerPool() {
    std::deque<std::shared_ptr<WorkerJob>> dropped;
    {
        std::lock_guard lock(lock_);
        stopping_ = true;
        dropped.swap(queue_);
        for (const auto& job : running_) job->cancel();
    }
    for (const auto& job : dropped) job->cancel();
    wake_.notify_all();
    for (auto& thread : threads_) thread.join();
}

WorkerPool& WorkerPool::shared() {
    // hardware_concurrency() may return 0, hence the minimum of two.
    static WorkerPool pool(std::max(2u, std::thread::hardware_concurrency()), kSharedCapacity);
    return pool;
}

std::shared_ptr<WorkerJob> WorkerPool::submit(WorkerJob::Work work, int priority) {
    auto job = std::make_shared<WorkerJob>(std::move(work), priority);
    {
        std::lock_guard lock(lock_);
        // Cancelled jobs keep their place until a worker meets them, so they are swept out before
        // a full queue refuses work.
        if (queue_.size() >= capacity_) dropCancelled();
        if (stopping_ || queue_.size() >= capacity_) {
            job.reset();
        } else {
            // Goes behind equal priorities, keeping their order: a new 3 in 5, 3, 1 lands just
            // before the 1.
            auto after = std::find_if(queue_.begin(), queue_.end(), [&](const auto& queued) {
                return queued->priority() < priority;
            });
            queue_.insert(after, job);
        }
    }
    if (job) wake_.notify_one();
    return job;
}

std::size_t WorkerPool::waiting() const {
    std::lock_guard lock(lock_);
    return static_cast<std::size_t>(std::count_if(
        queue_.begin(), queue_.end(), [](const auto& job) { return !job->isCancelled(); }));
}

void WorkerPool::dropCancelled() {
    std::erase_if(queue_, [](const auto& job) { return job->isCancelled(); });
}

void WorkerPool::serve() {
    for (;;) {
        std::shared_ptr<WorkerJob> job;
        {
            std::unique_lock lock(lock_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
            // Done under the same lock as the pop, so the destructor finds the job in one place or
            // the other.
            running_.insert(job);
        }
        if (auto work = job->take()) {
            // An exception leaving a thread would end the whole program.
            try {
                work(*job);
            } catch (const std::exception& e) {
                Log::error(std::string("worker job failed: ") + e.what());
            } catch (...) {
                Log::error("worker job failed");
            }
        }
        std::lock_guard lock(lock_);
        running_.erase(job);
    }
}

}  // namespace engine
