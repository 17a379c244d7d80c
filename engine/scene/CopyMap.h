#pragma once

#include <unordered_map>

#include "engine/scene/Object.h"
#include "engine/scene/Ref.h"

namespace engine {

// The objects of one copied hierarchy, each original with its copy. A copy's references to
// objects inside the hierarchy are pointed at their copies; references outside keep their
// target.
class CopyMap {
  public:
    void add(const Object& original, Object& copy) { copies_[&original] = &copy; }

    template <typename T>
    void remap(Ref<T>& ref) const {
        T* target = ref.get();
        if (!target) return;
        auto found = copies_.find(static_cast<const Object*>(target));
        if (found != copies_.end()) ref = Ref<T>(static_cast<T*>(found->second));
    }

  private:
    std::unordered_map<const Object*, Object*> copies_;
};

}  // namespace engine
