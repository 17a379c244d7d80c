#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class GameObject;

// Game objects in sibling order: a transform's children or a scene's roots, owned here. Taking
// an object out leaves a gap that the next look at the list closes, so that a batch of removals
// (the end-of-frame destruction) costs one pass instead of one shift per object.
class SiblingList {
  public:
    const std::vector<std::shared_ptr<GameObject>>& items() const;
    std::size_t size() const { return items().size(); }
    bool empty() const { return items().empty(); }
    const std::shared_ptr<GameObject>& operator[](std::size_t index) const {
        return items()[index];
    }
    auto begin() const { return items().begin(); }
    auto end() const { return items().end(); }

    // Appends the object as the last sibling.
    void add(std::shared_ptr<GameObject> object);
    // Null when the object is not in this list.
    std::shared_ptr<GameObject> take(const GameObject& object);
    // The object's place among its siblings; size() when it is not in this list.
    std::size_t indexOf(const GameObject& object) const;
    // Moves the sibling at `from` to `to`, shifting those between.
    void move(std::size_t from, std::size_t to);
    void removeIf(const std::function<bool(const GameObject&)>& predicate);

  private:
    bool holds(const GameObject& object) const;
    void closeGaps() const;

    // Mutable: gaps are closed by readers, which see the list as if each removal had shifted it.
    mutable std::vector<std::shared_ptr<GameObject>> items_;
    mutable std::size_t gaps_ = 0;
};

}  // namespace engine
