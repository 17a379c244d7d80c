#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

// First-in first-out pool of owned objects for one thread. Objects come back as they were put:
// the pool neither resets nor checks them.
template <typename T>
class TObjectPool {
  public:
    explicit TObjectPool(bool allocWhenEmpty = false) : m_allocWhenEmpty(allocWhenEmpty) {}

    // The oldest pooled object; a new one when empty and allocation is on, else none.
    std::unique_ptr<T> Get() {
        if (m_size == 0) return m_allocWhenEmpty ? std::make_unique<T>() : nullptr;
        std::unique_ptr<T> item = std::move(m_ring[m_head]);
        m_head = (m_head + 1) % m_ring.size();
        --m_size;
        return item;
    }

    void Put(std::unique_ptr<T> item) {
        if (!item) return;
        if (m_size == m_ring.size()) grow();
        m_ring[(m_head + m_size) % m_ring.size()] = std::move(item);
        ++m_size;
    }

    std::size_t Count() const { return m_size; }
    void Clear() {
        for (auto& slot : m_ring) slot.reset();
        m_head = 0;
        m_size = 0;
    }

    bool allocWhenEmpty() const { return m_allocWhenEmpty; }
    void allocWhenEmpty(bool allocate) { m_allocWhenEmpty = allocate; }

  private:
    // A ring that doubles when full, so a pool in steady use allocates nothing.
    void grow() {
        std::vector<std::unique_ptr<T>> bigger(m_ring.empty() ? 8 : m_ring.size() * 2);
        for (std::size_t i = 0; i < m_size; ++i)
            bigger[i] = std::move(m_ring[(m_head + i) % m_ring.size()]);
        m_ring = std::move(bigger);
        m_head = 0;
    }

    bool m_allocWhenEmpty;
    std::vector<std::unique_ptr<T>> m_ring;
    std::size_t m_head = 0;
    std::size_t m_size = 0;
};
