/*
 * Hangs a worn part's loaded model on a bone of its owner. The config record supplies the bundle
 * path and model name for the load, and updateState places the model by the row for the riding
 * state. A state set before the model arrives is stored and replayed when loadModelComplete runs.
 */
#include "combat/effects/QOR_PlayerEffect.h"

#include "core/QOR_ContainerUtil.h"
#include "core/QOR_Direction2D.h"
#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "resources/UrlManager.h"

QOR_PlayerEffect::QOR_PlayerEffect(QOR_PlayerEffectData data, engine::Transform* owner)
    : OtherBase(owner), _data(std::move(data)) {}

std::string QOR_PlayerEffect::getFilePath() const {
    return UrlManager::ModelPath(_data.fileName().value_or(""), _data.typeString().value_or(""));
}

std::string QOR_PlayerEffect::getModelName() const {
    return _data.modelName().value_or("");
}

void QOR_PlayerEffect::loadModelComplete(LoadRequest& lr, const std::any& param) {
    OtherBase::loadModelComplete(lr, param);
    updateState(_state);
}

void QOR_PlayerEffect::updateState(RideState rideState) {
    _state = rideState;
    engine::GameObject* model = _go.get();
    if (!model) return;
    const QOR_PlayerEffectData::PosData place = _data.getPosData(rideState);
    engine::Transform* owner = _owner.get();
    if (!owner) {
        engine::Log::error("PlayerEffect加载完时owner已经销毁");
        return;
    }
    if (!place.bone) {
        engine::Log::error("位置的骨骼名称未找到" + getModelName());
        return;
    }
    engine::Transform* tf = model->transform();
    // A bone missing from the owner leaves the model under its current parent, and the offset
    // below then applies relative to that parent.
    if (engine::Transform* bone = QOR_ContainerUtil::findBoneTransform(owner, *place.bone))
        tf->setParent(bone, true);
    tf->setLocalPosition(place.pos);
    tf->setRotation(engine::Quaternion::euler(place.rot) * QOR_Direction2D::RIGHT);
}
