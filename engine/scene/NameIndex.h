#pragma once

#include <span>
#include <string_view>

namespace engine {

class GameObject;

// Every live game object by name, whatever its scene or state, so that a search by name looks
// at the object's namesakes only. Game objects enter on construction, move on rename and leave
// on destruction.
class NameIndex {
  public:
    static void add(GameObject& object);
    static void remove(GameObject& object);
    // In no particular order; valid until the next object of that name is added or removed.
    static std::span<GameObject* const> named(std::string_view name);
};

}  // namespace engine
