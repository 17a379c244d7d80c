/*
 * Takes one effect from its config row to a placed instance and back. Play copies the row into
 * fields and Generate requests the bundle; when it arrives, loadModelComplete creates the
 * instance, onLoadBody places it and startTick begins its duration. When that runs out, onTick
 * tears the item down and reports through onEndBack. The load and timer callbacks hold weak
 * pointers, so they do not keep the item alive, and it must be owned by a shared_ptr before Play.
 */
#include "world/ScenesEffectItem.h"

#include "core/QOR_ContainerUtil.h"
#include "core/QOR_FrameTimerManager.h"
#include "data/ConfigField.h"
#include "data/JsonUtil.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Transform.h"
#include "resources/LoadManager.h"
#include "resources/StringCache.h"
#include "resources/UrlManager.h"
#include "ui/ViewTree.h"

namespace {

constexpr const char* kTable = "scenes_effect_cfg";

std::int32_t field(const engine::Json& row, const char* key) {
    return ConfigField::getInt(&row, key, kTable);
}

}  // namespace

LoadRequest::DownCompleteDelegate ScenesEffectItem::completion() {
    // The key is made of the object and the method, so that the delegate built again in ClearRes
    // can stand for the one passed to the loader.
    return LoadRequest::DownCompleteDelegate::withKey(
        engine::DelegateKey::of(this, &ScenesEffectItem::loadModelComplete),
        [weak = weak_from_this()](LoadRequest& lr, const std::any& paramObj) {
            if (auto self = weak.lock()) self->loadModelComplete(lr, paramObj);
        });
}

LoadRequest::ErrorDelegate ScenesEffectItem::failure() {
    return LoadRequest::ErrorDelegate::withKey(
        engine::DelegateKey::of(this, &ScenesEffectItem::loadModelError), [](LoadRequest&) {});
}

QOR_FrameTimeItem::OnTick0 ScenesEffectItem::newTick() {
    return QOR_FrameTimeItem::OnTick0::withKey(
        engine::DelegateKey::named(this, "senesEffectTick" + std::to_string(++ticksStarted_)),
        [weak = weak_from_this()] {
            if (auto self = weak.lock()) self->onTick();
        });
}

void ScenesEffectItem::Play(const std::shared_ptr<const engine::Json>& playData) {
    const auto playId = JsonUtil::getString(playData.get(), "id");
    // Two missing ids compare equal, so the second test is needed to make a row without an id load
    // anew instead of passing as a replay.
    if (playId != id || !id) {
        data = playData;
        wrapData();
        Generate();
        return;
    }
    engine::GameObject* instance = gameObject.get();
    // The same effect has no instance yet, for example while its model loads. Nothing needs
    // restarting, as loadModelComplete starts the duration.
    if (!instance) return;
    if (isReset) {
        instance->setActive(false);
        instance->setActive(true);
    }
    // Without the removal startTick would find the running entry and return, and the old duration
    // would simply run on.
    removeTick();
    startTick();
}

void ScenesEffectItem::wrapData() {
    // Needs data to be non-null; ScenesEffectManager::Play turns a null row away before it reaches
    // an item.
    const engine::Json& row = *data;
    id = JsonUtil::getString(&row, "id");
    group = JsonUtil::getString(&row, "group").value_or("");
    duration = field(row, "duration");
    category = JsonUtil::getString(&row, "category").value_or("");
    resourceName = JsonUtil::getString(&row, "resource_name").value_or("");
    pivotType = static_cast<ScenesEffectPiovtType>(field(row, "pivot_type"));
    posx = field(row, "posx");
    posy = field(row, "posy");
    posz = field(row, "posz");
    rotatex = field(row, "rotatex");
    rotatey = field(row, "rotatey");
    rotatez = field(row, "rotatez");
    scale = field(row, "scale");
    isReset = field(row, "is_reset") == 1;
}

const std::string& ScenesEffectItem::path() const {
    return StringCache::getInstance().getCacheString(
        category, resourceName, 1, {UrlManager::ModelPath(resourceName, category)});
}

void ScenesEffectItem::Generate() {
    // An item has one instance at most, so the earlier one and its resource go before a new load
    // is requested.
    Distroy();
    LoadManager::getInstance().LoadSceneBundle(path(), completion(), {}, failure(), {}, 2, 5,
                                               false);
}

void ScenesEffectItem::loadModelComplete(LoadRequest& lr, const std::any&) {
    // Taken under kOwnerTag and kept in bodyRes even when no instance can be made from it;
    // ClearRes returns it under the same tag.
    bodyRes = LoadManager::getInstance().getResource(lr, kOwnerTag);
    auto prefab = LoadManager::GetSceneObject(bodyRes, resourceName);
    if (prefab && bodyRes && bodyRes->assetbundle &&
        bodyRes->assetbundle->load(resourceName, engine::AssetKind::Prefab)) {
        engine::GameObject* instance = prefab->instantiate();
        gameObject = instance;
        transform = instance->transform();
        onLoadBody();
        // The duration counts from the moment the model is placed, so loading time does not
        // shorten the effect.
        startTick();
        return;
    }
    if (bodyRes && bodyRes->mainAsset)
        engine::Log::error("SceneEffect加载失败:" + resourceName + ":" +
                           bodyRes->mainAsset->name() + ":" + lr.url());
}

void ScenesEffectItem::onLoadBody() {
    engine::Transform* parent = nullptr;
    if (pivotType == ScenesEffectPiovtType::Camera) {
        if (engine::Camera* camera = engine::Camera::main()) parent = camera->transform();
    } else if (pivotType == ScenesEffectPiovtType::UI) {
        if (engine::GameObject* tips = ViewTree::Instance()->GetLayer(ViewTreeLayer::TipsLayer))
            parent = tips->transform();
    }
    // Reached for the scene pivot, and also when the main camera or the tips layer is absent, so
    // those effects fall back to the "Thing" container.
    if (!parent) {
        engine::GameObject* container = QOR_ContainerUtil::getConainer("Thing");
        parent = container ? container->transform() : nullptr;
    }
    // The parent is set first because the scale, angles and position below are relative to it.
    transform->setParent(parent, false);
    // The config gives scale in percent: 100 becomes 1 and 50 becomes 0.5.
    const float s = static_cast<float>(scale) / 100;
    transform->setLocalScale({s, s, s});
    transform->setLocalEulerAngles(
        {static_cast<float>(rotatex), static_cast<float>(rotatey), static_cast<float>(rotatez)});
    transform->setLocalPosition(
        {static_cast<float>(posx), static_cast<float>(posy), static_cast<float>(posz)});
}

void ScenesEffectItem::startTick() {
    auto timer = QOR_FrameTimerManager::getInstance("default");
    // A duration of 0 or less starts no timer, so the effect stays until it is replaced or
    // stopped. The second test keeps a running duration from being started twice.
    if (duration <= 0 || (tickEntry_ && timer->hasFunction(tickEntry_))) return;
    engine::Log::info("start tick ...............................................");
    tickEntry_ = newTick();
    timer->add("senesEffectTick", duration, 1, tickEntry_);
}

void ScenesEffectItem::removeTick() {
    if (!tickEntry_) return;
    QOR_FrameTimerManager::getInstance("default")->remove(tickEntry_);
    tickEntry_ = {};
}

void ScenesEffectItem::onTick() {
    engine::Log::info("end tick ...............................................");
    // The end callback lets the group go; the item stays alive until this call returns.
    auto self = shared_from_this();
    // The teardown comes first, so the callback receives an item without instance, resource or
    // timer entry. Its group name is kept, and onItemEndCall needs it to find the list.
    Distroy();
    if (onEndBack) onEndBack(*this);
}

void ScenesEffectItem::ClearRes() {
    auto& loader = LoadManager::getInstance();
    if (bodyRes) {
        loader.returnResource(bodyRes, kOwnerTag);
        bodyRes.reset();
    }
    // Both names are empty until a row has been read, and then there is no request to withdraw.
    if (!resourceName.empty() || !category.empty()) loader.removeLoad(path(), completion());
}

// Can be called at any stage and more than once, since each step first checks whether it has
// something to release.
void ScenesEffectItem::Distroy() {
    ClearRes();
    removeTick();
    if (engine::GameObject* instance = gameObject.get()) engine::Object::destroy(instance);
    gameObject.reset();
    // A plain pointer into the destroyed instance, so it is cleared along with it.
    transform = nullptr;
}
