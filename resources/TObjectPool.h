#pragma once

#include <cstddef>
#include <deque>
#include <memory>

// First-in first-out pool of owned objects for one thread. Objects come back as they were put:
// the pool neither resets nor checks them.
template <typename T>
class TObjectPool {
  public:
    explicit TObjectPool(bool allocWhenEmpty = false) : m_allocWhenEmpty(allocWhenEmpty) {}

    // The oldest pooled object; a new one when empty and allocation is on, else none.
    std::unique_ptr<T> Get() {
        if (m_items.empty()) return m_allocWhenEmpty ? std::make_unique<T>() : nullptr;
        std::unique_ptr<T> item = std::move(m_items.front());
        m_items.pop_front();
        return item;
    }

    void Put(std::unique_ptr<T> item) {
        if (item) m_items.push_back(std::move(item));
    }

    std::size_t Count() const { return m_items.size(); }
    void Clear() { m_items.clear(); }

    bool allocWhenEmpty() const { return m_allocWhenEmpty; }
    void allocWhenEmpty(bool allocate) { m_allocWhenEmpty = allocate; }

  private:
    bool m_allocWhenEmpty;
    std::deque<std::unique_ptr<T>> m_items;
};
