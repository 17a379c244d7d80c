#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;
class Scene;
class Transform;

// Builds objects from their data (the format of scenes and templates):
//   {"name": "Panel", "active": true, "tag": "UI", "layer": 5,
//    "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//    "components": [{"class": "Button", "enabled": true, "fields": {"label": {"ref":
//    "Panel/Label"}}}], "children": [ ... ]}
// Every object and component exists and has read its fields before any Awake runs, so
// references between objects of the data resolve whatever their order.
class ObjectBuilder {
  public:
    using Json = nlohmann::ordered_json;

    // Checks an array of object descriptions; false with an error line saying where.
    static bool validate(const Json& objects, std::string_view origin);
    // Builds checked descriptions as roots of the scene, or as children of parent when given.
    // `rootSuffix` is added to the names of the roots made ("(Clone)" for templates).
    static std::vector<GameObject*> build(const Json& objects, Scene* scene, Transform* parent,
                                          std::string_view origin,
                                          std::string_view rootSuffix = {});

  private:
    struct Tree;
};

}  // namespace engine
