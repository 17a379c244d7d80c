/*
 * Keeps one checked object description and builds copies from it. Both factories wrap or parse the
 * data, and nothing is constructed unless validation passes.
 */
#include "engine/scene/Prefab.h"

#include "engine/core/Log.h"
#include "engine/scene/ObjectBuilder.h"

namespace engine {

// name_ reads objects_, so objects_ must stay declared before it.
Prefab::Prefab(Json objects, std::string origin)
    : objects_(std::move(objects)),
      origin_(std::move(origin)),
      name_(objects_[0]["name"].get<std::string>()) {}

std::shared_ptr<const Prefab> Prefab::parse(std::string_view text, std::string origin) {
    // With exceptions turned off, bad text yields a discarded value.
    Json object = Json::parse(text, nullptr, false);
    if (object.is_discarded()) {
        Log::error(origin + ": not valid JSON");
        return nullptr;
    }
    return fromJson(std::move(object), std::move(origin));
}

std::shared_ptr<const Prefab> Prefab::fromJson(Json object, std::string origin) {
    Json objects = Json::array({std::move(object)});
    if (!ObjectBuilder::validate(objects, origin)) return nullptr;
    return std::shared_ptr<const Prefab>(new Prefab(std::move(objects), std::move(origin)));
}

GameObject* Prefab::instantiate(Transform* parent) const {
    // front() is valid because the array holds exactly one description.
    return ObjectBuilder::build(objects_, nullptr, parent, origin_, "(Clone)").front();
}

}  // namespace engine
