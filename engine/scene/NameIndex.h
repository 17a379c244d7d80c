#pragma once

#include <string_view>

namespace engine {

class GameObject;

// Every live game object by name, whatever its scene or state, so that a search by name looks
// at the object's namesakes only. Game objects enter on construction, move on rename and leave
// on destruction; namesakes are chained through the objects, in no particular order.
class NameIndex {
  public:
    static void add(GameObject& object);
    static void remove(GameObject& object);
    // The first object of that name and the one after a given one; null at the end.
    static GameObject* first(std::string_view name);
    static GameObject* next(const GameObject& object);
};

}  // namespace engine
