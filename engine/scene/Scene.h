#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/scene/SiblingList.h"

namespace engine {

class GameObject;

// The root objects of a loaded scene, owned here in order.
class Scene {
  public:
    explicit Scene(std::string name = {}) : name_(std::move(name)) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    const std::vector<std::shared_ptr<GameObject>>& roots() const { return roots_.items(); }
    // Depth-first over active objects: by name, or a '/' path from a root name.
    GameObject* find(std::string_view nameOrPath) const;

  private:
    friend class GameObject;
    friend class Transform;
    friend class SceneManager;
    friend class ObjectBuilder;

    void adopt(std::shared_ptr<GameObject> root);
    // Active here: the object and every one above it active, its root one of this scene's.
    bool shows(const GameObject& object) const;
    // Destroys every root at once (a scene being replaced).
    void destroyAll();

    std::string name_;
    SiblingList roots_;
};

}  // namespace engine
