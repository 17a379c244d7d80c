#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

// The entry list of a timer group. A tick walks it from the last entry to the first while the
// callbacks it runs add, remove or drop entries. During a walk removed entries are only marked
// and the list is compacted once at its end: positions stay put, nothing is shifted per removal,
// and a removed entry stays alive for the walk or the callback that may still be using it.
// Positions are slot positions; `size` and `at` count the entries still listed.
template <typename Item, typename Tag = bool>
class TimerEntryList {
  public:
    std::size_t size() const { return slots_.size() - removed_; }
    bool empty() const { return size() == 0; }

    // The entry at a position among those still listed.
    const Item& at(std::size_t index) const {
        if (removed_ == 0) return *slots_[index].item;
        for (const Slot& slot : slots_) {
            if (!slot.removed && index-- == 0) return *slot.item;
        }
        throw std::out_of_range("timer entry position past the end");
    }

    // Slot access; a removed slot keeps its entry until the walk ends.
    std::size_t slotCount() const { return slots_.size(); }
    Item& operator[](std::size_t pos) const { return *slots_[pos].item; }
    const Tag& tagAt(std::size_t pos) const { return slots_[pos].tag; }
    bool listed(std::size_t pos) const { return !slots_[pos].removed; }
    bool holds(std::size_t pos, const Item& item) const {
        return pos < slots_.size() && listed(pos) && slots_[pos].item.get() == &item;
    }

    // Slot of the first listed entry that matches, -1 when none.
    template <typename Match>
    std::ptrdiff_t find(Match matches) const {
        for (std::size_t pos = 0; pos < slots_.size(); ++pos) {
            if (listed(pos) && matches(*slots_[pos].item)) return static_cast<std::ptrdiff_t>(pos);
        }
        return -1;
    }
    // Position among the listed entries of the entry in that slot.
    std::size_t indexOf(std::size_t pos) const {
        if (removed_ == 0) return pos;
        return static_cast<std::size_t>(std::count_if(slots_.begin(), slots_.begin() + pos,
                                                      [](const Slot& s) { return !s.removed; }));
    }

    template <typename Visit>
    void forEach(Visit visit) const {
        for (const Slot& slot : slots_) {
            if (!slot.removed) visit(*slot.item);
        }
    }

    // `tick` is the tick the new entry counts as already visited in: during a walk the current
    // one, so that entries added by a callback wait for a later tick.
    Item& append(std::unique_ptr<Item> item, int tick, Tag tag = {}) {
        slots_.push_back({std::move(item), tick, std::move(tag), false});
        return *slots_.back().item;
    }

    void erase(std::size_t pos) {
        if (walking_) {
            slots_[pos].removed = true;
            ++removed_;
            return;
        }
        slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(pos));
    }

    void clear() {
        if (walking_) {
            for (auto& slot : slots_) retired_.push_back(std::move(slot.item));
        }
        slots_.clear();
        removed_ = 0;
    }

    // Calls visit(slot, entry) for each listed entry, from the last to the first, at most once
    // per tick; entries added meanwhile are not visited. After a clear the slot is pulled back
    // inside the new list, whose entries all count as visited.
    template <typename Visit>
    void walkFromLast(int tick, Visit&& visit) {
        walking_ = true;
        struct WalkEnd {
            TimerEntryList& list;
            ~WalkEnd() { list.endWalk(); }
        } end{*this};
        for (auto pos = static_cast<std::ptrdiff_t>(slots_.size()) - 1; pos >= 0; --pos) {
            if (slots_.empty()) return;
            pos = std::min(pos, static_cast<std::ptrdiff_t>(slots_.size()) - 1);
            Slot& slot = slots_[static_cast<std::size_t>(pos)];
            if (slot.removed || slot.visitedTick == tick) continue;
            slot.visitedTick = tick;
            visit(static_cast<std::size_t>(pos), *slot.item);
        }
    }

  private:
    struct Slot {
        std::unique_ptr<Item> item;
        int visitedTick;
        Tag tag;
        bool removed;
    };

    void endWalk() {
        walking_ = false;
        if (removed_ > 0) std::erase_if(slots_, [](const Slot& s) { return s.removed; });
        removed_ = 0;
        retired_.clear();
    }

    std::vector<Slot> slots_;
    std::size_t removed_ = 0;
    std::vector<std::unique_ptr<Item>> retired_;
    bool walking_ = false;
};
