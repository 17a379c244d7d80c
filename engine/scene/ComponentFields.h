#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Ref.h"

namespace engine {

class GameObject;

// The named field values of one component in scene or template data. A reference is written
// {"ref": "Root/Child"}, a path from a root of the same data.
class ComponentFields {
  public:
    using Json = nlohmann::ordered_json;
    using ObjectsByPath = std::unordered_map<std::string, GameObject*>;

    ComponentFields(const Json& fields, const ObjectsByPath& objects, std::string context);

    const Json& json() const { return fields_; }
    bool has(std::string_view name) const;

    // Each leaves `out` as it was (with a warning) when the field is there with the wrong type;
    // false when the field is missing or unusable.
    bool read(std::string_view name, bool& out) const;
    bool read(std::string_view name, int& out) const;
    bool read(std::string_view name, float& out) const;
    bool read(std::string_view name, double& out) const;
    bool read(std::string_view name, std::string& out) const;
    bool read(std::string_view name, std::vector<std::string>& out) const;
    // [x, y] / [x, y, z] / [r, g, b] or [r, g, b, a]
    bool read(std::string_view name, Vector2& out) const;
    bool read(std::string_view name, Vector3& out) const;
    bool read(std::string_view name, Color& out) const;

    Ref<GameObject> object(std::string_view name) const;
    std::vector<Ref<GameObject>> objects(std::string_view name) const;
    // The first component of type T on the referenced object.
    template <typename T>
    Ref<T> component(std::string_view name) const;

  private:
    const Json* field(std::string_view name) const;
    template <typename T, typename IsKind>
    bool readAs(std::string_view name, T& out, IsKind isKind, const char* expected) const;
    bool readNumbers(std::string_view name, float* out, std::size_t least, std::size_t most) const;
    GameObject* resolve(const Json& reference, std::string_view name) const;
    void wrongType(std::string_view name, const char* expected) const;

    const Json& fields_;
    const ObjectsByPath& objects_;
    std::string context_;
};

}  // namespace engine

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

template <typename T>
engine::Ref<T> engine::ComponentFields::component(std::string_view name) const {
    Ref<GameObject> target = object(name);
    if (!target) return {};
    T* found = target->getComponent<T>();
    if (!found) {
        Log::warning(context_ + ": field " + std::string(name) +
                     " refers to an object without the component");
    }
    return Ref<T>(found);
}
