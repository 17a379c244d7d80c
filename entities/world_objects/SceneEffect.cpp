/*
 * Takes an effect object out of a loaded bundle, poses it from the thing's data and keeps it as
 * the avatar until disposal destroys it and gives its resource path back to the load manager.
 */
#include "entities/world_objects/SceneEffect.h"

#include <string>

#include "combat/effects/QOR_EffectUitl.h"
#include "engine/core/Quaternion.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "entities/records/ThingData.h"
#include "resources/BundleLoadParam.h"
#include "resources/LoadManager.h"
#include "resources/UrlManager.h"

namespace {

// Below the map plane, where the effects are laid out.
constexpr float kEffectHeight = -35;

}  // namespace

SceneEffect::SceneEffect() {
    stop();
}

void SceneEffect::loadBodyComplete(LoadRequest& request, const std::any&) {
    BundleLoadParam* bundle = borrowLoadedBundle(request);
    if (!bundle || !_data) return;
    engine::GameObject* effect = bundle->getSceneObject(_data->srcCid().value_or(""), -1);
    if (!effect) return;
    engine::Transform* body = effect->transform();
    const engine::Vector3 zero{0, 0, 0};
    engine::Vector3 turn{0, 0, 180};
    // A model takes this fixed turn and its rotation field is ignored. Otherwise a non-zero
    // rotation replaces the half turn about z instead of adding to it.
    if (_data->isModel) {
        turn = {-25, 0, 180};
    } else if (!(_data->rotation == zero)) {
        turn = _data->rotation;
    }
    // Multiplied on the right, so the turn is added to the rotation the object was loaded with.
    body->setLocalRotation(body->localRotation() * engine::Quaternion::euler(turn));
    _avatar = effect;
    body->setLocalScale(_data->scale());
    body->setPosition({_data->px, kEffectHeight, _data->py});
    effect->setName(std::to_string(_data->roleId));
    QOR_EffectUitl::resetShader(body, 1);
    if (engine::GameObject* parent = root.get()) body->setParent(parent->transform(), true);
}

void SceneEffect::dispose() {
    if (engine::GameObject* effect = _avatar.get()) engine::Object::destroy(effect);
    _avatar = nullptr;
    // Worked out before the base class disposes, because it reads _data; without data it stays
    // empty and nothing is removed.
    const std::string path =
        _data ? UrlManager::ModelPath(_data->srcCid().value_or(""), _data->category().value_or(""))
              : std::string();
    ThingPlayer::dispose();
    if (!path.empty()) LoadManager::getInstance().removeResource(path);
}
