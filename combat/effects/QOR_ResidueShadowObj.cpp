/*
 * Builds a still copy of an entity's body and fades its outline. copyFrom makes a separate record
 * and starts the body's load under a new root; loadBodyComplete attaches the body and calls
 * setResidueData, which poses it, stamps bornTime and applies the outline shader. That shader step
 * also gathers the materials updateAlpha recolours later. A clone taken from the pool goes
 * straight to setResidueData and keeps its body, while clearRes gives the body and its bundle back
 * or withdraws a pending load.
 */
#include "combat/effects/QOR_ResidueShadowObj.h"

#include <algorithm>
#include <string>

#include "combat/effects/QOR_ResidueShadowManager.h"
#include "core/QOR_ContainerUtil.h"
#include "data/CommonConfig.h"
#include "engine/core/Color.h"
#include "engine/core/Log.h"
#include "engine/motion/Animator.h"
#include "engine/motion/SpringBone.h"
#include "engine/render/Material.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "entities/records/ThingData.h"
#include "resources/BundleLoadParam.h"
#include "resources/LoadManager.h"
#include "resources/UrlManager.h"

namespace {

constexpr std::string_view kOutColor = "_OutColor";

float realTime() {
    return static_cast<float>(engine::Time::realtimeSinceStartup());
}

engine::Color residueColor(float alphaFactor) {
    const auto c = CommonConfig::getResidueShadowColor();
    return engine::Color{c[0], c[1], c[2], c[3] * alphaFactor};
}

// Walks the whole subtree; springs left on would keep moving bones of the frozen pose.
void disableSprings(engine::Transform* node) {
    for (auto* spring : node->gameObject()->getComponents<engine::SpringBone>())
        spring->setEnabled(false);
    for (std::size_t i = 0; i < node->childCount(); ++i) disableSprings(node->child(i));
}

}  // namespace

void QOR_ResidueShadowObj::copyFrom(std::shared_ptr<QOR_AnimationResidueData> ard,
                                    std::mt19937& random) {
    _ard = std::move(ard);
    data = std::make_shared<ThingData>();
    data->roleId = std::uniform_int_distribution<std::int64_t>(10000, 89999)(random);
    data->srcCid(_ard->srcCid);
    data->modelSrc(_ard->modelSrc);
    data->category(_ard->category);
    data->showShadow = false;
    loadBody(random);
}

void QOR_ResidueShadowObj::createRoot() {
    if (root) return;
    auto* go = engine::GameObject::create(std::to_string(data->roleId));
    if (engine::GameObject* container = QOR_ContainerUtil::getConainer("Thing"))
        go->transform()->setParent(container->transform(), false);
    root = go;
}

// The key of object and method lets clearRes name the pending load with a newly built delegate.
// The weak pointer keeps a waiting load from extending the clone's life, and a completion after
// its death does nothing.
LoadRequest::DownCompleteDelegate QOR_ResidueShadowObj::completion() {
    return LoadRequest::DownCompleteDelegate::withKey(
        engine::DelegateKey::of(this, &QOR_ResidueShadowObj::loadBodyComplete),
        [weak = weak_from_this()](LoadRequest& lr, const std::any& paramObj) {
            if (auto self = weak.lock()) self->loadBodyComplete(lr, paramObj);
        });
}

void QOR_ResidueShadowObj::loadBody(std::mt19937& random) {
    createRoot();
    // Comes before bodyPath is set, because clearRes withdraws the load of the old path and
    // empties the field.
    clearRes();
    bodyPath = UrlManager::ModelPath(data->srcCid().value_or(""), data->category().value_or(""));
    // Spread over 30-59 s so that the bundles of many bodies are not released together.
    const auto keepTime = static_cast<float>(std::uniform_int_distribution<int>(30, 59)(random));
    LoadManager::getInstance().LoadSceneBundle(*bodyPath, completion(), {}, {}, {}, 2, keepTime,
                                               false);
}

void QOR_ResidueShadowObj::loadBodyComplete(LoadRequest& lr, const std::any&) {
    // dispose drops the root, so a completion arriving after it attaches nothing.
    if (!root) return;
    if (engine::GameObject* old = avatar.get()) engine::Object::destroy(old);
    avatar.reset();
    // These pointers belong to the replaced body's renderers and must not outlive it.
    ms.clear();
    bodyRes = LoadManager::getInstance().getResource(lr, kOwnerTag);
    // The cast of a null resource gives null as well, so a failed load and a wrong resource type
    // both end in the warning below, with no avatar.
    auto* bundle = dynamic_cast<BundleLoadParam*>(bodyRes.get());
    const std::string model = data->modelSrc().value_or("");
    engine::GameObject* body = bundle ? bundle->getSceneObject(model, -1) : nullptr;
    if (!body) {
        engine::Log::warning("residue body missing: " + lr.url() + " " + model);
        return;
    }
    avatar = body;
    body->transform()->setParent(root->transform(), false);
    body->transform()->setLocalScale(data->scale());
    body->transform()->setLocalEulerAngles({0, 0, 0});
    QOR_EffectUitl::resetShader(body->transform(), 1);
    setResidueData(_ard);
    disableSprings(body->transform());
}

void QOR_ResidueShadowObj::setResidueData(std::shared_ptr<QOR_AnimationResidueData> ard) {
    _ard = std::move(ard);
    engine::GameObject* body = avatar.get();
    if (!body || !_ard) return;
    engine::Transform* tf = body->transform();
    tf->setPosition(_ard->lPos);
    tf->setRotation(_ard->lRot);
    tf->setLocalScale(_ard->lSca);
    // Speed goes to 1 for the play call and then to 0, which holds the animation at the snapshot's
    // point.
    if (auto* animator = body->getComponentInChildren<engine::Animator>(true)) {
        animator->setSpeed(1);
        animator->play(_ard->hashName, -1, _ard->normalizedTime);
        animator->setSpeed(0);
    }
    // The fade counts from the placement, so time spent loading the body does not shorten it.
    bornTime = realTime();
    initShader();
}

void QOR_ResidueShadowObj::initShader() {
    engine::GameObject* body = avatar.get();
    if (!body) return;
    QOR_EffectUitl::setShader(body->transform(), shaderDic,
                              QOR_ResidueShadowManager::getInstance().outShader, 1,
                              [this](engine::Material& m) { onSetOutLineShaderParam(m); });
}

void QOR_ResidueShadowObj::onSetOutLineShaderParam(engine::Material& m) {
    m.setColor(kOutColor, residueColor(1));
    // A reused clone passes its materials through here again; the search keeps a material from
    // being listed twice.
    if (std::find(ms.begin(), ms.end(), &m) == ms.end()) ms.push_back(&m);
}

void QOR_ResidueShadowObj::updateAlpha() {
    // The materials live with the body's renderers.
    if (ms.empty() || !avatar) return;
    // With lastTime 1, a clone 0.25 s old gets the factor 0.75, so a configured alpha of 0.4 is
    // drawn as 0.3.
    const engine::Color color = residueColor(1 - (realTime() - bornTime) / _ard->lastTime);
    for (engine::Material* m : ms) m->setColor(kOutColor, color);
}

void QOR_ResidueShadowObj::setActive(bool value) {
    if (engine::GameObject* go = root.get()) go->setActive(value);
}

void QOR_ResidueShadowObj::clearRes() {
    auto& loader = LoadManager::getInstance();
    if (bodyRes) {
        if (engine::GameObject* body = avatar.get()) {
            // The parked body may go to an entity next: it leaves with its own shaders.
            QOR_EffectUitl::setShader(body->transform(), shaderDic, nullptr, 1, {});
            loader.returnResource(bodyRes, kOwnerTag, body->name(), body);
        } else
            loader.returnResource(bodyRes, kOwnerTag);
        avatar.reset();
        bodyRes.reset();
        ms.clear();
    }
    if (bodyPath) {
        loader.removeLoad(*bodyPath, completion());
        bodyPath.reset();
    }
}

void QOR_ResidueShadowObj::dispose() {
    // Runs while the root still exists: the body hangs under it and would be destroyed with it
    // instead of going back to the loader. It also needs shaderDic to restore the shaders.
    clearRes();
    if (engine::GameObject* go = root.get()) engine::Object::destroy(go);
    root.reset();
    shaderDic.clear();
}
