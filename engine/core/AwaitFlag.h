#pragma once

#include <atomic>
#include <chrono>
#include <thread>

namespace engine {

// Blocks the caller until a worker sets `flag`; false when the time ran out first. For tests
// and synchronous loads: the main thread never waits on a worker otherwise.
inline bool awaitFlag(const std::atomic<bool>& flag, double timeoutSeconds) {
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (!flag.load(std::memory_order_acquire)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace engine
