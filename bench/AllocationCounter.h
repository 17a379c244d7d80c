#pragma once

// Counts heap allocations so that hot paths can show they make none. Include it in one source
// file of a benchmark binary: it replaces the global operator new and delete there. The
// replaced pair is malloc and free on both sides, which GCC cannot see through. Other source
// files of the same binary define ALLOCATION_COUNTER_SHARED before including it: they read the
// counter without replacing the operators a second time.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <cstdlib>
#include <new>

inline std::atomic<long> allocations{0};

#ifndef ALLOCATION_COUNTER_SHARED
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#endif
