#include "engine/codec/KeyIndex.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace engine {
namespace {

constexpr std::size_t kFirstCapacity = 16;

}  // namespace

void KeyIndex::add(std::size_t hash, std::size_t position) {
    if (position >= kNone) throw std::length_error("too many keys for the index");
    if ((used_ + 1) * 2 > slots_.size()) {
        rebuild(std::max(kFirstCapacity, slots_.size() * 2), 0, 0);
    }
    place({static_cast<std::uint32_t>(position), static_cast<std::uint32_t>(hash)});
}

void KeyIndex::erase(std::size_t first, std::size_t last) noexcept {
    if (first >= last) return;
    try {
        rebuild(slots_.size(), first, last);
    } catch (const std::bad_alloc&) {
        // Without memory for the new table the index goes: searching the list stays right.
        clear();
    }
}

void KeyIndex::clear() {
    slots_.clear();
    used_ = 0;
}

// Stored hashes spare the keys from being hashed again on growth and after an erase.
void KeyIndex::rebuild(std::size_t capacity, std::size_t first, std::size_t last) {
    std::vector<Slot> old(capacity);
    old.swap(slots_);
    used_ = 0;
    for (Slot slot : old) {
        if (slot.position == kNone || (slot.position >= first && slot.position < last)) continue;
        if (slot.position >= last) slot.position -= static_cast<std::uint32_t>(last - first);
        place(slot);
    }
}

void KeyIndex::place(Slot slot) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = slot.hash & mask;
    while (slots_[i].position != kNone) i = (i + 1) & mask;
    slots_[i] = slot;
    ++used_;
}

}  // namespace engine
