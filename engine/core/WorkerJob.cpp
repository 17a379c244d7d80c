/*
 * Settles the race between cancelling a job and starting it. cancel() and take() both move the
 * work out under one lock, so only one of them can get it.
 */
#include "engine/core/WorkerJob.h"

#include <utility>

namespace engine {

WorkerJob::WorkerJob(Work work, int priority) : priority_(priority), work_(std::move(work)) {}

bool WorkerJob::cancel() {
    Work dropped;
    {
        std::lock_guard lock(lock_);
        cancelled_.store(true, std::memory_order_release);
        if (!taken_) dropped = std::exchange(work_, nullptr);
    }
    // Released outside the lock: the work's captures may be anything.
    return static_cast<bool>(dropped);
}

WorkerJob::Work WorkerJob::take() {
    std::lock_guard lock(lock_);
    if (isCancelled() || taken_) return nullptr;
    taken_ = true;
    return std::exchange(work_, nullptr);
}

}  // namespace engine
