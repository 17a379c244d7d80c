#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/codec/JsonReader.h"
#include "world/ScenesEffectItem.h"

// Ambient scene effects such as weather, played by identifier of "scenes_effect_cfg" in named
// groups; in a single group a new effect replays the running item instead of adding one.
// Main thread only.
class ScenesEffectManager {
  public:
    using ItemList = std::vector<std::shared_ptr<ScenesEffectItem>>;

    static ScenesEffectManager& instance();
    // Clears every group and drops the singleton (tests).
    static void reset();

    ScenesEffectManager();
    ScenesEffectManager(const ScenesEffectManager&) = delete;
    ScenesEffectManager& operator=(const ScenesEffectManager&) = delete;

    void Play(const std::string& id);
    void Play(const std::shared_ptr<const engine::Json>& data);
    bool IsGroupSingle(const std::string& group) const;
    void StopPlayByGroup(const std::string& group);
    // The group's items, or null.
    const ItemList* GetGroupList(const std::string& group) const;
    void onItemEndCall(ScenesEffectItem& item);
    void Clear();

    std::shared_ptr<const engine::Json> config;
    std::shared_ptr<const engine::Json> groupConfig;
    std::map<std::string, ItemList> _dic;
    ItemList _list;
};
