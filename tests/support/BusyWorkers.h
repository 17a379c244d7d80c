#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

#include "engine/core/WorkerPool.h"

namespace testsupport {

// Holds every thread of a worker pool until released, so that jobs submitted meanwhile stay
// queued. A held thread gives up after 10 s, so that a fault cannot hang the tests.
class BusyWorkers {
  public:
    explicit BusyWorkers(engine::WorkerPool& pool = engine::WorkerPool::shared());
    // Releases the threads and waits for them to be free again.
    ~BusyWorkers();
    BusyWorkers(const BusyWorkers&) = delete;
    BusyWorkers& operator=(const BusyWorkers&) = delete;

    // Every thread was taken and none has given up yet.
    bool holding() const;
    void release();

  private:
    struct State {
        std::mutex lock;
        std::condition_variable changed;
        std::size_t held = 0;
        std::size_t ended = 0;
        bool released = false;
        bool gaveUp = false;
    };

    std::size_t threads_;
    // Shared with the jobs, so that one that starts late finds it still there.
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace testsupport
