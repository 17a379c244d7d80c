/*
 * Checks the order, limits, cancellation, shutdown and error handling of engine::WorkerPool. Apart
 * from the shared pool, each pool here has a single thread, which makes the order of jobs
 * predictable. Jobs write numbers into a Record, and the test waits on it before comparing. Where
 * jobs must stay queued, a BusyWorkers object keeps the thread occupied until its scope ends.
 * Whatever a job captures by reference is declared before the pool, so it is destroyed after the
 * pool's threads have ended.
 */
#include "engine/core/WorkerPool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/BusyWorkers.h"
#include "support/LogCapture.h"

namespace {

using engine::WorkerJob;
using engine::WorkerPool;

// Things the jobs did, in order, and a bounded wait for them. Made before the pool, so that it
// outlives the pool's threads.
class Record {
  public:
    void add(int what) {
        {
            std::lock_guard lock(lock_);
            done_.push_back(what);
        }
        // Notified after the lock is released, so the woken thread does not run straight into a
        // held mutex.
        changed_.notify_all();
    }
    bool waitFor(std::size_t count) {
        std::unique_lock lock(lock_);
        // Returns false if the count is not reached within ten seconds, so a stuck pool fails the
        // test instead of hanging it. The predicate also covers jobs that finished before the wait
        // began.
        return changed_.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return done_.size() >= count; });
    }
    // Returns a copy made under the lock, so the caller can compare it while jobs may still be
    // adding.
    std::vector<int> done() {
        std::lock_guard lock(lock_);
        return done_;
    }

  private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<int> done_;
};

TEST(WorkerPoolTest, SharedPoolHasAThreadPerCore) {
    // hardware_concurrency() may return 0 when the count is unknown; the lower bound of 2 covers
    // that case.
    EXPECT_EQ(WorkerPool::shared().threadCount(),
              std::max(2u, std::thread::hardware_concurrency()));
}

TEST(WorkerPoolTest, HigherPriorityFirstThenInOrderOfSubmission) {
    Record record;
    WorkerPool pool(1, 10);
    {
        testsupport::BusyWorkers busy(pool);
        ASSERT_TRUE(busy.holding());
        // Pairs of id and priority. Priority 5 gives 2 then 4, priority 0 gives 1 then 5, and
        // priority -1 leaves 3 for last.
        const std::vector<std::pair<int, int>> jobs = {{1, 0}, {2, 5}, {3, -1}, {4, 5}, {5, 0}};
        for (auto [id, priority] : jobs)
            ASSERT_TRUE(pool.submit([&, id](const WorkerJob&) { record.add(id); }, priority));
        EXPECT_EQ(pool.waiting(), 5u);
    }
    ASSERT_TRUE(record.waitFor(5));
    EXPECT_EQ(record.done(), (std::vector<int>{2, 4, 1, 5, 3}));
}

TEST(WorkerPoolTest, FullQueueRefusesAndCancelledJobsFreeTheirPlace) {
    // Room for two waiting jobs: the next two submissions fill it and the third is refused.
    WorkerPool pool(1, 2);
    testsupport::BusyWorkers busy(pool);
    auto first = pool.submit([](const WorkerJob&) {});
    ASSERT_TRUE(first && pool.submit([](const WorkerJob&) {}));

    auto captured = std::make_shared<int>(0);
    std::weak_ptr<int> watched = captured;
    // The capture is moved in, so the lambda is the only owner and the weak pointer expires as
    // soon as the refused work is destroyed.
    EXPECT_FALSE(pool.submit([captured = std::move(captured)](const WorkerJob&) {}));
    EXPECT_TRUE(watched.expired()) << "the refused work is released at once";

    first->cancel();
    EXPECT_EQ(pool.waiting(), 1u);
    EXPECT_TRUE(pool.submit([](const WorkerJob&) {}));
}

TEST(WorkerPoolTest, CancelledQueuedJobNeverRunsAndIsReleasedAtOnce) {
    Record record;
    WorkerPool pool(1, 10);
    std::weak_ptr<int> watched;
    {
        testsupport::BusyWorkers busy(pool);
        auto captured = std::make_shared<int>(0);
        watched = captured;
        auto dropped = pool.submit(
            [&record, captured = std::move(captured)](const WorkerJob&) { record.add(1); });
        // Queued behind the dropped job on the same thread: once 2 is recorded, a job 1 that still
        // ran would already stand before it.
        pool.submit([&](const WorkerJob&) { record.add(2); });
        EXPECT_TRUE(dropped->cancel());
        EXPECT_FALSE(dropped->cancel()) << "dropped once";
        EXPECT_TRUE(watched.expired());
        EXPECT_TRUE(busy.holding()) << "cancel did not wait for a thread";
    }
    ASSERT_TRUE(record.waitFor(1));
    EXPECT_EQ(record.done(), std::vector<int>{2});
}

TEST(WorkerPoolTest, CancelOfARunningJobReturnsAtOnceAndTheJobSeesIt) {
    Record record;
    std::mutex lock;
    std::condition_variable go;
    bool running = false;
    bool mayEnd = false;
    WorkerPool pool(1, 10);
    auto job = pool.submit([&](const WorkerJob& self) {
        std::unique_lock held(lock);
        running = true;
        go.notify_all();
        // Waiting releases the mutex, which lets the test take it to check running and set mayEnd.
        go.wait_for(held, std::chrono::seconds(10), [&] { return mayEnd; });
        record.add(self.isCancelled() ? 1 : 0);
    });
    {
        std::unique_lock held(lock);
        ASSERT_TRUE(go.wait_for(held, std::chrono::seconds(10), [&] { return running; }));
    }
    // False means that it was too late to drop the work; the request still reaches the job, which
    // then records 1 from isCancelled().
    EXPECT_FALSE(job->cancel()) << "the work had started";
    EXPECT_TRUE(record.done().empty()) << "cancel returned while the job still ran";
    {
        std::lock_guard held(lock);
        mayEnd = true;
    }
    go.notify_all();
    ASSERT_TRUE(record.waitFor(1));
    EXPECT_EQ(record.done(), std::vector<int>{1});
}

TEST(WorkerPoolTest, EndingThePoolCancelsRunningJobsAndDropsQueuedOnes) {
    Record record;
    {
        std::mutex lock;
        std::condition_variable started;
        bool running = false;
        WorkerPool pool(1, 10);
        pool.submit([&](const WorkerJob& self) {
            {
                std::lock_guard held(lock);
                running = true;
            }
            started.notify_all();
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            // The deadline ends the loop if no cancellation comes; the job then records 0 and the
            // comparison fails.
            while (!self.isCancelled() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            record.add(self.isCancelled() ? 1 : 0);
        });
        pool.submit([&](const WorkerJob&) { record.add(2); });
        // Declared after the pool, so the lock is released before the pool is destroyed.
        std::unique_lock held(lock);
        ASSERT_TRUE(started.wait_for(held, std::chrono::seconds(10), [&] { return running; }));
    }
    // No wait is needed, because the pool's destructor returns only after the running job has
    // ended.
    EXPECT_EQ(record.done(), std::vector<int>{1});
}

TEST(WorkerPoolTest, ThrowingJobIsLoggedAndTheThreadGoesOn) {
    LogCapture log;
    Record record;
    WorkerPool pool(1, 10);
    pool.submit([](const WorkerJob&) { throw std::runtime_error("job broke"); });
    pool.submit([&](const WorkerJob&) { record.add(1); });
    // The second job runs on the same single thread, so its record shows both that the thread
    // survived and that the failing job is over.
    ASSERT_TRUE(record.waitFor(1));
    // The error was logged on the pool's thread and reaches the capture only when pending lines
    // are delivered here.
    engine::Log::deliverPending();
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0], "worker job failed: job broke");
}

}  // namespace
