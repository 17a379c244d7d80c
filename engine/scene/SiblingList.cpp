/*
 * Keeps objects in a vector while each object's transform remembers its slot, so finding one needs
 * no search. Taking or removing an object leaves a null entry counted in gaps_, and closeGaps
 * later packs the vector and rewrites the slots.
 */
#include "engine/scene/SiblingList.h"

#include <algorithm>

#include "engine/scene/GameObject.h"

namespace engine {

const std::vector<std::shared_ptr<GameObject>>& SiblingList::items() const {
    if (gaps_ > 0) closeGaps();
    return items_;
}

void SiblingList::add(std::shared_ptr<GameObject> object) {
    // Lists that are only added to and taken from must not grow without bound.
    if (gaps_ > items_.size() / 2) closeGaps();
    object->transform()->slot_ = items_.size();
    items_.push_back(std::move(object));
}

bool SiblingList::holds(const GameObject& object) const {
    std::size_t slot = object.transform()->slot_;
    // The slot may be left over from another list, so it counts only if this very object sits
    // there.
    return slot < items_.size() && items_[slot].get() == &object;
}

std::shared_ptr<GameObject> SiblingList::take(const GameObject& object) {
    if (!holds(object)) return nullptr;
    ++gaps_;
    return std::move(items_[object.transform()->slot_]);
}

std::size_t SiblingList::indexOf(const GameObject& object) const {
    if (gaps_ > 0) closeGaps();
    return holds(object) ? object.transform()->slot_ : items_.size();
}

void SiblingList::move(std::size_t from, std::size_t to) {
    closeGaps();
    auto at = items_.begin();
    if (from < to) {
        // Moving 1 to 3 turns A B C D into A C D B.
        std::rotate(at + from, at + from + 1, at + to + 1);
    } else if (to < from) {
        std::rotate(at + to, at + from, at + from + 1);
    }
    for (std::size_t i = std::min(from, to); i <= std::max(from, to); ++i)
        items_[i]->transform()->slot_ = i;
}

void SiblingList::removeIf(const std::function<bool(const GameObject&)>& predicate) {
    for (auto& item : items_) {
        if (item && predicate(*item)) {
            item.reset();
            ++gaps_;
        }
    }
}

void SiblingList::closeGaps() const {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (!items_[i]) continue;
        // The slot is written first, because the move below leaves items_[i] null.
        items_[i]->transform()->slot_ = kept;
        if (i != kept) items_[kept] = std::move(items_[i]);
        ++kept;
    }
    items_.resize(kept);
    gaps_ = 0;
}

}  // namespace engine
