/*
 * Keeps two separate kinds of pool in static maps. A request for an object copy is met from the
 * parked copies, else from a bundle already held, else it is queued while one load per path runs;
 * the load's completion stores the bundle and serves the callbacks waiting for the name it was
 * started with. Component pools work only for types registered beforehand and hand out a component
 * without taking it from its list.
 */
#include "resources/QOR_PoolManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Transform.h"
#include "resources/LoadManager.h"

namespace {

constexpr std::string_view kOwner = "gopool";

// A parked entry can outlast its object, so an object that is going away counts the same as a null
// one.
bool absent(const engine::GameObject* go) {
    return !go || go->isDestroying() || go->isDestroyed();
}

}  // namespace

void QOR_PoolManager::getGoFromPool(const std::string& path, const std::string& name,
                                    GoCallback back) {
    if (auto names = goDic.find(path); names != goDic.end()) {
        if (auto parked = names->second.find(name); parked != names->second.end()) {
            auto& list = parked->second;
            while (!list.empty()) {
                engine::GameObject* go = list.back().get();
                // Popped before the callback runs: a callback that parks or requests the same name
                // again changes the list, and nothing here touches the list afterwards.
                list.pop_back();
                if (absent(go)) continue;
                go->setActive(true);
                back(go);
                return;
            }
        }
    }
    if (assetDic.contains(path)) {
        copyFromHeld(path, name, back);
        return;
    }
    // Queued before the load is started, so a completion that ran at once would already find this
    // callback. While the path is loading, further requests only join the queue.
    waittingGoActionDic[path][name].push_back(std::move(back));
    if (!loadingGoPath.contains(path)) loadBundle(path, name);
}

// Needs an entry for path in assetDic, because at() throws without one. A null entry is handled
// like a bundle without the object: the entry is released and false returned, so the next request
// for the path loads it again instead of failing on the same bundle.
bool QOR_PoolManager::copyFromHeld(const std::string& path, const std::string& name,
                                   const GoCallback& back) {
    const auto& held = assetDic.at(path);
    auto prefab = held ? LoadManager::GetSceneObject(held, name) : nullptr;
    if (!prefab) {
        releaseHeld(path);
        return false;
    }
    // The callback may clear this path and so end the reference held above; nothing after this
    // call reads it.
    back(prefab->instantiate());
    return true;
}

void QOR_PoolManager::loadBundle(const std::string& path, const std::string& name) {
    auto completion = LoadRequest::DownCompleteDelegate::withKey(
        engine::DelegateKey::named(&loadingGoPath, path),
        [path, name](LoadRequest& request, const std::any&) {
            loadingGoPath.erase(path);
            auto resource = LoadManager::getInstance().getResource(request, kOwner);
            onLoadGo(path, name, resource);
        });
    auto failure =
        LoadRequest::ErrorDelegate::withKey(engine::DelegateKey::named(&loadingGoPath, path),
                                            [path](LoadRequest&) { loadingGoPath.erase(path); });
    // Stored before the load is requested, because the completion erases this entry; stored
    // afterwards, it could outlive a load that finished at once and block later loads of the path.
    // The stored delegate is also what ClearGoPool needs to withdraw the load.
    loadingGoPath[path] = completion;
    LoadManager::getInstance().LoadSceneBundle(path, completion, {}, failure, {}, 2, 0, false);
}

void QOR_PoolManager::onLoadGo(const std::string& path, const std::string& name,
                               const std::shared_ptr<LoadParam>& resource) {
    // The pool keeps one resource per path, so a second one goes back under the same owner tag and
    // the held one stays in place.
    if (assetDic.contains(path)) {
        engine::Log::error("go pool already contain the asset:" + path);
        LoadManager::getInstance().returnResource(resource, kOwner);
        return;
    }
    assetDic[path] = resource;
    auto names = waittingGoActionDic.find(path);
    if (names == waittingGoActionDic.end()) return;
    auto waiting = names->second.find(name);
    if (waiting == names->second.end()) return;
    // Taken out first: a caller served here may queue again, and must not be served by this
    // loop.
    auto callbacks = std::move(waiting->second);
    names->second.erase(waiting);
    // A callback can clear the pool, and a missing object releases the bundle, so the entry is
    // looked up again before each copy.
    for (const auto& back : callbacks) {
        if (!assetDic.contains(path) || !copyFromHeld(path, name, back)) {
            engine::Log::error("go pool has no object " + name + " in " + path);
            return;
        }
    }
}

// Takes the object over only when it returns true; false leaves it with the caller. A parked copy
// has no parent and is inactive. getGoFromPool activates it again but sets no parent, which is
// left to the receiver.
bool QOR_PoolManager::returnToGoPool(const std::string& path, const std::string& name,
                                     engine::GameObject* go) {
    if (absent(go)) return false;
    go->transform()->setParent(nullptr);
    go->setActive(false);
    goDic[path][name].emplace_back(go);
    return true;
}

void QOR_PoolManager::CancelGetGo(const std::string& path, const std::string& name,
                                  const GoCallback&) {
    auto names = waittingGoActionDic.find(path);
    if (names == waittingGoActionDic.end()) return;
    auto waiting = names->second.find(name);
    if (waiting != names->second.end() && !waiting->second.empty()) waiting->second.pop_front();
}

// Does nothing for a path that is not held, so callers need no check. The entry is erased last
// because the resource is given back through it.
void QOR_PoolManager::releaseHeld(const std::string& path) {
    auto held = assetDic.find(path);
    if (held == assetDic.end()) return;
    LoadManager::getInstance().returnResource(held->second, kOwner);
    assetDic.erase(held);
}

void QOR_PoolManager::destroyParked(NameMap<ParkedList>& names) {
    for (auto& [name, list] : names) {
        for (auto& parked : list) {
            if (auto* go = parked.get()) engine::Object::destroy(go);
        }
    }
}

void QOR_PoolManager::ClearGoPool(const std::string& path) {
    if (auto loading = loadingGoPath.find(path); loading != loadingGoPath.end()) {
        LoadManager::getInstance().removeLoad(path, loading->second);
        loadingGoPath.erase(loading);
    }
    releaseHeld(path);
    if (auto names = goDic.find(path); names != goDic.end()) {
        destroyParked(names->second);
        goDic.erase(names);
    }
}

void QOR_PoolManager::ClearGoPool() {
    for (const auto& [path, completion] : loadingGoPath) {
        LoadManager::getInstance().removeLoad(path, completion);
    }
    loadingGoPath.clear();
    for (const auto& [path, held] : assetDic) {
        LoadManager::getInstance().returnResource(held, kOwner);
    }
    assetDic.clear();
    for (auto& [path, names] : goDic) destroyParked(names);
    goDic.clear();
}

// An unregistered type gives null even with create set. Only getFromPool passes create, so a name
// gets its list when it is first asked for; returning a component under a name nobody has
// requested finds no list and is refused.
QOR_PoolManager::ComponentList* QOR_PoolManager::listOf(std::type_index type, std::string_view name,
                                                        bool create) {
    auto pools = objPoolDic().find(type);
    if (pools == objPoolDic().end()) return nullptr;
    auto list = pools->second.find(name);
    if (list != pools->second.end()) return &list->second;
    if (!create) return nullptr;
    return &pools->second.emplace(std::string(name), ComponentList{}).first->second;
}

// Drops dead entries from the front only. Those behind a live component stay until they reach the
// front, and until then they count towards the size that returnToPool compares.
engine::Component* QOR_PoolManager::firstLive(ComponentList& list) {
    while (!list.empty()) {
        engine::Component* component = list.front().get();
        if (component && !component->isDestroying()) return component;
        list.pop_front();
    }
    return nullptr;
}

void QOR_PoolManager::removeOne(std::type_index type, engine::Component* component,
                                std::string_view name) {
    ComponentList* list = listOf(type, name, false);
    if (!list) return;
    auto it = std::find_if(list->begin(), list->end(),
                           [&](const auto& pooled) { return pooled.get() == component; });
    if (it != list->end()) list->erase(it);
}

bool QOR_PoolManager::returnToPool(std::type_index type, engine::Component* component,
                                   std::string_view name) {
    auto max = maxDic().find(type);
    if (max == maxDic().end()) return false;
    ComponentList* list = listOf(type, name, false);
    if (!list || !component || component->isDestroying() || component->isDestroyed()) {
        return false;
    }
    // A list at its maximum still takes one more.
    if (static_cast<std::int32_t>(list->size()) > max->second) return false;
    // With a maximum of 2, sizes 0, 1 and 2 get this far, so the list can grow to 3 and the next
    // return is refused. The list is not searched for the same component: one obtained by
    // getFromPool has to be taken out with removeOne before it is returned.
    list->emplace_back(component);
    return true;
}

// Both registries are local statics, created on first use, so a type can be registered during
// static initialisation without depending on the order of source files.
std::unordered_map<std::type_index, std::int32_t>& QOR_PoolManager::maxDic() {
    static std::unordered_map<std::type_index, std::int32_t> maxima;
    return maxima;
}

std::unordered_map<std::type_index, NameMap<QOR_PoolManager::ComponentList>>&
QOR_PoolManager::objPoolDic() {
    static std::unordered_map<std::type_index, NameMap<ComponentList>> pools;
    return pools;
}

// Only forgets the entries: unlike ClearGoPool it gives no bundle back, withdraws no load and
// destroys no parked object. Type registrations go too, so initTypePool has to run again.
void QOR_PoolManager::reset() {
    goDic.clear();
    assetDic.clear();
    waittingGoActionDic.clear();
    loadingGoPath.clear();
    maxDic().clear();
    objPoolDic().clear();
}
