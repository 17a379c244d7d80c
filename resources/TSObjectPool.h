#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>

#include "resources/TObjectPool.h"

// TObjectPool for use across threads: the queue is under the pool's own lock, and a new object
// (when the pool is empty and allocation is on) is made outside it. Count reads an atomic copy
// of the size without the lock, so it may be stale by the time it is used.
template <typename T>
class TSObjectPool {
  public:
    explicit TSObjectPool(bool allocWhenEmpty = false) : m_allocWhenEmpty(allocWhenEmpty) {}

    std::unique_ptr<T> Get() {
        {
            std::lock_guard lock(m_lock);
            if (m_items.Count() > 0) {
                auto item = m_items.Get();
                m_count.store(m_items.Count(), std::memory_order_relaxed);
                return item;
            }
        }
        return m_allocWhenEmpty.load() ? std::make_unique<T>() : nullptr;
    }

    void Put(std::unique_ptr<T> item) {
        std::lock_guard lock(m_lock);
        m_items.Put(std::move(item));
        m_count.store(m_items.Count(), std::memory_order_relaxed);
    }

    std::size_t Count() const { return m_count.load(std::memory_order_relaxed); }

    void Clear() {
        std::lock_guard lock(m_lock);
        m_items.Clear();
        m_count.store(0, std::memory_order_relaxed);
    }

    bool allocWhenEmpty() const { return m_allocWhenEmpty.load(); }
    void allocWhenEmpty(bool allocate) { m_allocWhenEmpty.store(allocate); }

  private:
    std::atomic<bool> m_allocWhenEmpty;
    std::atomic<std::size_t> m_count{0};
    std::mutex m_lock;
    TObjectPool<T> m_items;
};
