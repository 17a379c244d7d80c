#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "resources/LoadParam.h"
#include "resources/LoadRequest.h"
#include "resources/NameHash.h"

// Pools of copies of bundle objects (keyed by bundle path and object name, the bundle held
// under the owner tag "gopool" while the pool needs it) and of display components (keyed by
// type and pool name). Main thread only.
class QOR_PoolManager {
  public:
    using GoCallback = engine::Delegate<void(engine::GameObject* go)>;

    // Hands a parked copy (last in, first out) or a new one to `back`, now or once the bundle
    // has loaded.
    static void getGoFromPool(const std::string& path, const std::string& name, GoCallback back);
    static bool returnToGoPool(const std::string& path, const std::string& name,
                               engine::GameObject* go);
    // Removes the oldest waiting callback of path and name; `back` is not compared.
    static void CancelGetGo(const std::string& path, const std::string& name,
                            const GoCallback& back);
    static void ClearGoPool(const std::string& path);
    static void ClearGoPool();

    // Registers T with its maximum; a type registered already keeps its first maximum.
    template <typename T>
    static void initTypePool(std::int32_t maxCount) {
        if (maxDic().contains(typeid(T))) return;
        maxDic().emplace(typeid(T), maxCount);
        objPoolDic().emplace(typeid(T), NameMap<ComponentList>{});
    }
    // The first live component of the list, left in it (take it out with removeOne).
    template <typename T>
    static T* getFromPool(std::string_view name) {
        ComponentList* list = listOf(typeid(T), name, true);
        return list ? dynamic_cast<T*>(firstLive(*list)) : nullptr;
    }
    template <typename T>
    static void removeOne(engine::Component* component, std::string_view name) {
        removeOne(typeid(T), component, name);
    }
    // False when T is not registered, the name has no list, the component is gone or the list
    // already holds more than the maximum: the caller destroys the component then.
    template <typename T>
    static bool returnToPool(engine::Component* component, std::string_view name) {
        return returnToPool(typeid(T), component, name);
    }

    // Every pool empty (tests).
    static void reset();

  private:
    using ComponentList = std::deque<engine::Ref<engine::Component>>;
    using ParkedList = std::vector<engine::Ref<engine::GameObject>>;

    static void onLoadGo(const std::string& path, const std::string& name,
                         const std::shared_ptr<LoadParam>& resource);
    // A new copy from the held bundle; false (the bundle given back) when it has no such object.
    static bool copyFromHeld(const std::string& path, const std::string& name,
                             const GoCallback& back);
    static void loadBundle(const std::string& path, const std::string& name);
    static void releaseHeld(const std::string& path);
    static void destroyParked(NameMap<ParkedList>& names);

    static ComponentList* listOf(std::type_index type, std::string_view name, bool create);
    static engine::Component* firstLive(ComponentList& list);
    static void removeOne(std::type_index type, engine::Component* component,
                          std::string_view name);
    static bool returnToPool(std::type_index type, engine::Component* component,
                             std::string_view name);
    static std::unordered_map<std::type_index, std::int32_t>& maxDic();
    static std::unordered_map<std::type_index, NameMap<ComponentList>>& objPoolDic();

    static inline NameMap<NameMap<ParkedList>> goDic;
    static inline NameMap<std::shared_ptr<LoadParam>> assetDic;
    static inline NameMap<NameMap<std::deque<GoCallback>>> waittingGoActionDic;
    static inline NameMap<LoadRequest::DownCompleteDelegate> loadingGoPath;
};
