/*
 * Submits one blocking job per pool thread and keeps each waiting on a condition variable until
 * release() sets a flag. Counters in a state shared with the jobs tell the constructor when all
 * threads are taken and the destructor when all jobs have ended.
 */
#include "support/BusyWorkers.h"

#include <chrono>

namespace testsupport {
namespace {

constexpr auto kLongest = std::chrono::seconds(10);

}  // namespace

BusyWorkers::BusyWorkers(engine::WorkerPool& pool) : threads_(pool.threadCount()) {
    for (std::size_t i = 0; i < threads_; ++i) {
        pool.submit(
            [state = state_](const engine::WorkerJob&) {
                std::unique_lock lock(state->lock);
                ++state->held;
                state->changed.notify_all();
                if (!state->changed.wait_for(lock, kLongest, [&] { return state->released; }))
                    state->gaveUp = true;
                // Counted after giving up too, so the destructor's wait does not depend on how the
                // hold ended.
                ++state->ended;
                state->changed.notify_all();
            },
            1000);
    }
    // Without this wait the test could go on while some threads are still free. It ends after the
    // time limit even when jobs are missing, so holding() tells whether the hold worked.
    std::unique_lock lock(state_->lock);
    state_->changed.wait_for(lock, kLongest, [this] { return state_->held == threads_; });
}

BusyWorkers::~BusyWorkers() {
    release();
    std::unique_lock lock(state_->lock);
    state_->changed.wait_for(lock, kLongest, [this] { return state_->ended == threads_; });
}

bool BusyWorkers::holding() const {
    std::lock_guard lock(state_->lock);
    return state_->held == threads_ && !state_->gaveUp;
}

void BusyWorkers::release() {
    {
        std::lock_guard lock(state_->lock);
        state_->released = true;
    }
    state_->changed.notify_all();
}

}  // namespace testsupport
