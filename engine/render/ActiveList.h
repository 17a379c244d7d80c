#pragma once

#include <vector>

namespace engine {

// The components of one kind that are running, in the order they started (they add themselves
// in OnEnable and leave in OnDisable). Main thread.
template <typename T>
class ActiveList {
  public:
    static const std::vector<T*>& items() { return list(); }
    static void add(T* item) { list().push_back(item); }
    static void remove(T* item) { std::erase(list(), item); }

  private:
    static std::vector<T*>& list() {
        static std::vector<T*> all;
        return all;
    }
};

}  // namespace engine
