#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

class GameObject;
class Transform;

// A template of one object tree in the data format of ObjectBuilder, instantiated as often as
// needed.
class Prefab {
  public:
    using Json = nlohmann::ordered_json;

    // Null (with an error line naming `origin`) when the text is not a valid object description.
    static std::shared_ptr<const Prefab> parse(std::string_view text, std::string origin);
    static std::shared_ptr<const Prefab> fromJson(Json object, std::string origin);

    const std::string& name() const { return name_; }
    // A new copy named with "(Clone)": a root of the active scene, or a child of parent keeping
    // the template's local placement.
    GameObject* instantiate(Transform* parent = nullptr) const;

  private:
    Prefab(Json objects, std::string origin);

    Json objects_;
    std::string origin_;
    std::string name_;
};

}  // namespace engine
