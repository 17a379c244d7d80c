#pragma once

#include <cstddef>
#include <memory>
#include <mutex>

#include "resources/TObjectPool.h"

// TObjectPool for use across threads: the queue is under the pool's own lock, and a new object
// (when the pool is empty and allocation is on) is made outside it.
template <typename T>
class TSObjectPool {
  public:
    explicit TSObjectPool(bool allocWhenEmpty = false) : m_allocWhenEmpty(allocWhenEmpty) {}

    std::unique_ptr<T> Get() {
        {
            std::lock_guard lock(m_lock);
            if (m_items.Count() > 0) return m_items.Get();
        }
        return m_allocWhenEmpty ? std::make_unique<T>() : nullptr;
    }

    void Put(std::unique_ptr<T> item) {
        std::lock_guard lock(m_lock);
        m_items.Put(std::move(item));
    }

    std::size_t Count() const {
        std::lock_guard lock(m_lock);
        return m_items.Count();
    }

  private:
    bool m_allocWhenEmpty;
    mutable std::mutex m_lock;
    TObjectPool<T> m_items;
};
