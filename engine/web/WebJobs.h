#pragma once

#include <functional>
#include <memory>

#include "engine/core/WorkerJob.h"

namespace engine {

// Web transfers on the engine's worker pool, and their results waiting for the main thread,
// where WebRequest::pumpCompletions() hands them out.
class WebJobs {
  public:
    // Null when the pool's queue is full.
    static std::shared_ptr<WorkerJob> start(WorkerJob::Work work, int priority);
    // From any thread; `delivery` runs on the main thread at the next pump.
    static void post(std::function<void()> delivery);
    // Main thread: runs what was posted before the call.
    static void runPosted();
};

}  // namespace engine
