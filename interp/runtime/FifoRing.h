#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// A first-in first-out queue over one growing buffer: once it has grown to its working size,
// pushing and popping allocate nothing (a deque frees and allocates blocks as it moves). The
// capacity is a power of two, so positions wrap with a mask.
template <typename T>
class FifoRing {
  public:
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }

    void push(T value) {
        if (count_ == items_.size()) grow();
        items_[(head_ + count_) & (items_.size() - 1)] = std::move(value);
        ++count_;
    }

    T pop() {
        T value = std::move(items_[head_]);
        items_[head_] = T{};
        head_ = (head_ + 1) & (items_.size() - 1);
        --count_;
        return value;
    }

  private:
    void grow() {
        std::vector<T> bigger(items_.empty() ? 16 : items_.size() * 2);
        for (std::size_t i = 0; i < count_; ++i)
            bigger[i] = std::move(items_[(head_ + i) & (items_.size() - 1)]);
        items_ = std::move(bigger);
        head_ = 0;
    }

    std::vector<T> items_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};
