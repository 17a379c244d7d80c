/*
 * Keeps one queue of parked copies per model and hands them out again before building new ones
 * from the model's prefab, within the caller's cap. A copy leaves its queue when it is handed out,
 * so the caller alone holds it until returnTo parks it again. Once the result is destroyed nothing
 * more is handed out or parked.
 */
#include "resources/BundleLoadParam.h"

#include <string>

#include "engine/assets/JsonAsset.h"
#include "engine/motion/Animator.h"
#include "entities/AnimationListener.h"

namespace {

using engine::GameObject;

// A copy whose destruction has begun still has a valid pointer, so both states are tested besides
// null.
bool isGone(const GameObject* copy) {
    return !copy || copy->isDestroying() || copy->isDestroyed();
}

template <typename T>
void enableComponent(const GameObject& copy) {
    if (auto* component = copy.getComponent<T>()) component->setEnabled(true);
}

std::shared_ptr<const engine::Prefab> prefabOf(const std::shared_ptr<engine::Asset>& asset,
                                               std::string origin) {
    auto json = std::dynamic_pointer_cast<engine::JsonAsset>(asset);
    if (!json || json->kind() != engine::AssetKind::Prefab || json->isDestroyed()) return nullptr;
    return engine::Prefab::fromJson(json->tree(), std::move(origin));
}

}  // namespace

GameObject* BundleLoadParam::getSceneObject(std::string_view modelName, std::int32_t limitNum) {
    if (isDestroyed()) return nullptr;
    BundleLoadStruct& record = getStruct(modelName);
    while (!record.list.empty()) {
        GameObject* copy = record.list.front().get();
        // Taken off the queue before the test, so a dead entry is dropped for good and the loop
        // moves on.
        record.list.pop_front();
        if (isGone(copy)) continue;
        copy->setActive(true);
        enableComponent<engine::Animator>(*copy);
        enableComponent<AnimationListener>(*copy);
        return copy;
    }
    // Parked copies were tried first, so the cap holds back new ones only. It counts all models
    // together: with limitNum 3, two copies of one model and one of another made, a third model
    // gets null.
    if (limitNum != -1 && instanceNum_ >= limitNum) return nullptr;
    auto prefab = templateOf(modelName);
    if (!prefab) return nullptr;
    GameObject* copy = prefab->instantiate();
    ++instanceNum_;
    copy->setName(std::string(modelName));
    return copy;
}

void BundleLoadParam::returnTo(std::string_view str, std::string_view modelName, GameObject* go) {
    // The reference goes back first, even when the copy itself is already gone.
    LoadParam::returnTo(str);
    if (isGone(go)) return;
    if (isDestroyed()) {
        engine::Object::destroy(go);
        return;
    }
    BundleLoadStruct& record = getStruct(modelName);
    go->transform()->setParent(nullptr);
    go->setActive(false);
    record.list.emplace_back(go);
}

BundleLoadStruct& BundleLoadParam::getStruct(std::string_view name) {
    for (auto& record : _list) {
        if (record.name == name) return record;
    }
    // Adding at the end of a deque leaves references to its elements valid, so records given out
    // earlier stay usable.
    return _list.emplace_back(BundleLoadStruct{std::string(name), {}});
}

void BundleLoadParam::Destroy() {
    for (auto& record : _list) {
        for (auto& parked : record.list) {
            if (GameObject* copy = parked.get()) engine::Object::destroy(copy);
        }
    }
    _list.clear();
    LoadParam::Destroy();
}

std::shared_ptr<const engine::Prefab> BundleLoadParam::templateOf(std::string_view modelName) {
    std::string origin = url + "/" + std::string(modelName);
    // A main asset that is not a model gives no template, whatever the bundle holds.
    if (mainAsset) return prefabOf(mainAsset, std::move(origin));
    if (!assetbundle) return nullptr;
    return prefabOf(assetbundle->load(modelName, engine::AssetKind::Prefab), std::move(origin));
}
