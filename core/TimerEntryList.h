#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

// The entry list of a timer group. A tick walks it from the last entry to the first while the
// callbacks it runs may add, remove or drop entries; entries that leave during a walk stay
// alive until the walk ends, since the walk or the callback that removed them may still use them.
template <typename Item>
class TimerEntryList {
  public:
    std::size_t size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }
    Item& operator[](std::size_t pos) const { return *slots_[pos].item; }
    bool holds(std::size_t pos, const Item& item) const {
        return pos < slots_.size() && slots_[pos].item.get() == &item;
    }

    // `tick` is the tick the new entry counts as already visited in: during a walk the current
    // one, so that entries added by a callback wait for a later tick.
    Item& append(std::unique_ptr<Item> item, int tick) {
        slots_.push_back({std::move(item), tick});
        return *slots_.back().item;
    }

    void erase(std::size_t pos) {
        retire(std::move(slots_[pos].item));
        slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(pos));
    }

    void clear() {
        for (auto& slot : slots_) retire(std::move(slot.item));
        slots_.clear();
    }

    // Calls visit(position, entry) for each entry, from the last to the first, at most once per
    // tick. Removals below the current position shift the rest down, so the position is pulled
    // back inside the list and entries already visited in this tick are passed over.
    template <typename Visit>
    void walkFromLast(int tick, Visit&& visit) {
        walking_ = true;
        struct WalkEnd {
            TimerEntryList& list;
            ~WalkEnd() {
                list.walking_ = false;
                list.retired_.clear();
            }
        } end{*this};
        for (auto pos = static_cast<std::ptrdiff_t>(slots_.size()) - 1; pos >= 0; --pos) {
            if (slots_.empty()) return;
            pos = std::min(pos, static_cast<std::ptrdiff_t>(slots_.size()) - 1);
            Slot& slot = slots_[static_cast<std::size_t>(pos)];
            if (slot.visitedTick == tick) continue;
            slot.visitedTick = tick;
            visit(static_cast<std::size_t>(pos), *slot.item);
        }
    }

  private:
    struct Slot {
        std::unique_ptr<Item> item;
        int visitedTick;
    };

    void retire(std::unique_ptr<Item> item) {
        if (walking_) retired_.push_back(std::move(item));
    }

    std::vector<Slot> slots_;
    std::vector<std::unique_ptr<Item>> retired_;
    bool walking_ = false;
};
