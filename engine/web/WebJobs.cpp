#include "engine/web/WebJobs.h"

#include <mutex>
#include <utility>
#include <vector>

#include "engine/core/WorkerPool.h"

namespace engine {
namespace {

struct Posted {
    std::mutex lock;
    std::vector<std::function<void()>> deliveries;
};

Posted& posted() {
    static Posted queue;
    return queue;
}

}  // namespace

std::shared_ptr<WorkerJob> WebJobs::start(WorkerJob::Work work, int priority) {
    // Made before the pool, so that it outlives the jobs still running when the pool ends.
    posted();
    return WorkerPool::shared().submit(std::move(work), priority);
}

void WebJobs::post(std::function<void()> delivery) {
    auto& queue = posted();
    std::lock_guard lock(queue.lock);
    queue.deliveries.push_back(std::move(delivery));
}

void WebJobs::runPosted() {
    std::vector<std::function<void()>> ready;
    {
        auto& queue = posted();
        std::lock_guard lock(queue.lock);
        ready.swap(queue.deliveries);
    }
    for (auto& delivery : ready) delivery();
}

}  // namespace engine
