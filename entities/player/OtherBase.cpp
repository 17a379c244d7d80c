/*
 * Loads a part's model, hangs it on its parent and frees it again. init requests the bundle named
 * by the subclass's path and model name; when it arrives, loadModelComplete creates the model,
 * tells the owner through initCallback and then adds the effects. dispose reverses all this and
 * also cancels a load still under way. _isDispose guards the time between request and arrival.
 */
#include "entities/player/OtherBase.h"

#include "combat/effects/QOR_EffectUitl.h"
#include "combat/effects/QOR_PlayerEffect.h"
#include "combat/effects/QOR_PlayerEffectData.h"
#include "core/GlobalVar.h"
#include "engine/core/Color.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Transform.h"
#include "entities/PlayerData.h"
#include "entities/records/AnKind.h"
#include "resources/LoadManager.h"

namespace {

constexpr std::int32_t kHideParticlesBit = 2;
constexpr std::int32_t kSmallOrnamentsBit = 10;

}  // namespace

OtherBase::OtherBase(engine::Transform* owner) : _owner(owner) {}

OtherBase::~OtherBase() = default;

// The key names this object and method, so clearRes can build an equal delegate to withdraw the
// request. The weak pointer drops a late completion once the part is gone. It also means the part
// must be owned by a shared_ptr before init runs, or the completion would never reach it.
LoadRequest::DownCompleteDelegate OtherBase::completion() {
    return LoadRequest::DownCompleteDelegate::withKey(
        engine::DelegateKey::of(this, &OtherBase::loadModelComplete),
        [weak = weak_from_this()](LoadRequest& lr, const std::any& param) {
            if (auto self = weak.lock()) self->loadModelComplete(lr, param);
        });
}

LoadRequest::ErrorDelegate OtherBase::failure() {
    return LoadRequest::ErrorDelegate::withKey(
        engine::DelegateKey::of(this, &OtherBase::loadModelError),
        [weak = weak_from_this()](LoadRequest& lr) {
            if (auto self = weak.lock()) self->loadModelError(lr);
        });
}

void OtherBase::init() {
    // Frees the previous model and request so that init can be called again; dispose sets
    // _isDispose, which therefore has to be reset afterwards.
    dispose();
    _isDispose = false;
    bodyPath = getFilePath();
    _isLoaded = false;
    if (getModelName().empty()) {
        // Nothing was requested, so clearRes must find no path to withdraw.
        bodyPath.reset();
        return;
    }
    LoadManager::getInstance().LoadSceneBundle(*bodyPath, completion(), {}, failure(), {}, 2,
                                               kKeepSeconds, false);
}

bool OtherBase::hidesParticles() const {
    // The settings apply to parts of PLAYER kind only; for them any one of the three switches is
    // enough.
    if (playerType != AnKind::PLAYER) return false;
    const PlayerData& settings = PlayerData::getInstance();
    return settings.getSettingState(kHideParticlesBit) ||
           settings.getSettingState(kSmallOrnamentsBit) || GlobalVar::defaultHideSmallTing;
}

void OtherBase::loadModelComplete(LoadRequest& lr, const std::any&) {
    if (_isDispose) return;
    bodyRes = LoadManager::getInstance().getResource(lr, kOwnerTag);
    const auto prefab = LoadManager::GetSceneObject(bodyRes, getModelName());
    if (!prefab) return;
    engine::GameObject* model = prefab->instantiate();
    _go = model;
    engine::Transform* tf = model->transform();
    tf->setParent(effectParent(), true);
    tf->setLocalPosition({0, 0, 0});
    tf->setLocalEulerAngles({0, 0, 0});
    QOR_EffectUitl::resetShader(tf, 1);
    // Fired before the effects are loaded, so the owner can first move the model to its bone and
    // set its scale.
    fireInitCallback();
    // The callback may have disposed the part.
    if (_isDispose || !_go) return;
    loadEffect();
    QOR_EffectUitl::setColor(tf, engine::Color(1, 1, 1, 1), hidesParticles());
    _isLoaded = true;
}

void OtherBase::fireInitCallback() {
    if (!initCallback) return;
    // Moved out before the call so that it fires once, and so that the callback may set a new
    // initCallback without losing it.
    const InitCallback callback = std::move(initCallback);
    initCallback = nullptr;
    callback();
}

void OtherBase::loadEffect() {
    engine::GameObject* model = _go.get();
    if (!model) return;
    for (const std::string& id : getEffects()) {
        QOR_PlayerEffectData data(id);
        data.type = 0;
        auto effect = std::make_shared<QOR_PlayerEffect>(std::move(data), model->transform());
        effect->init();
        _effectList.push_back(std::move(effect));
    }
}

void OtherBase::clearRes() {
    auto& loader = LoadManager::getInstance();
    if (bodyRes) {
        loader.returnResource(bodyRes, kOwnerTag);
        bodyRes.reset();
    }
    if (bodyPath) {
        // The path is kept after a finished load too, so this runs whether or not the bundle has
        // arrived.
        loader.removeLoad(*bodyPath, completion());
        bodyPath.reset();
    }
}

// Also runs on a part that has loaded nothing, as on the first init, so each step has to cope with
// empty members.
void OtherBase::dispose() {
    clearRes();
    if (engine::GameObject* model = _go.get()) engine::Object::destroy(model);
    for (const auto& effect : _effectList) effect->dispose();
    _effectList.clear();
    _isDispose = true;
    _go = nullptr;
}
