#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/scene/Ref.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// A cache of named scene objects ("Thing", "UIRoot", names from the scripts), the bone search
// inside a model and the path name of an object. Main thread only.
class QOR_ContainerUtil {
  public:
    // The cached object; looked up again (active objects, by name or path) when it is not
    // cached or has been destroyed. A miss is cached too and looked up again next time.
    static engine::GameObject* getConainer(const std::string& name);
    static void clearAll();
    // The direct child of that name or relative path, else the same search in each child in
    // order, depth first.
    static engine::Transform* findBoneTransform(engine::Transform* parent, std::string_view bone);
    // The object's name after its ancestors' names, joined with "/", stopping before the first
    // ancestor named stopName.
    static std::string genName(engine::GameObject* go, std::string_view stopName);

  private:
    static inline std::unordered_map<std::string, engine::Ref<engine::GameObject>> _dic;
};
