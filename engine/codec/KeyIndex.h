#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// Positions of the entries of an order-keeping list, found by the hash of their keys: open
// addressing with linear probing, at most half full. The list compares the keys itself.
class KeyIndex {
  public:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    // False until the first add, and again after clear.
    bool inUse() const { return !slots_.empty(); }

    // The position with this hash for which `matches(position)` holds, or kNone.
    template <typename Matches>
    std::uint32_t find(std::size_t hash, Matches matches) const {
        if (slots_.empty()) return kNone;
        const auto bits = static_cast<std::uint32_t>(hash);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = bits & mask;; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (slot.position == kNone) return kNone;
            if (slot.hash == bits && matches(slot.position)) return slot.position;
        }
    }

    // Throws std::length_error for a position of kNone or more; unchanged when it throws.
    void add(std::size_t hash, std::size_t position);
    // Follows an erase of positions [first, last) from the list: those go, later ones move down.
    void erase(std::size_t first, std::size_t last) noexcept;
    void clear();

  private:
    struct Slot {
        std::uint32_t position = kNone;
        std::uint32_t hash = 0;
    };

    void rebuild(std::size_t capacity, std::size_t first, std::size_t last);
    void place(Slot slot);

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

}  // namespace engine
