/*
 * Finds effect rows by identifier and keeps the playing items in _dic under their group name. An
 * item whose duration ends calls back into onItemEndCall and is dropped from its group, while
 * StopPlayByGroup and Clear take items out first and tear them down themselves. The items'
 * callbacks hold a plain pointer to the manager, so reset clears the items before it destroys the
 * manager.
 */
#include "world/ScenesEffectManager.h"

#include "data/ConfigField.h"
#include "data/JsonUtil.h"
#include "data/QOR_ConfigManager.h"
#include "engine/core/Log.h"

namespace {

std::unique_ptr<ScenesEffectManager>& current() {
    static std::unique_ptr<ScenesEffectManager> manager;
    return manager;
}

}  // namespace

ScenesEffectManager& ScenesEffectManager::instance() {
    if (!current()) current() = std::make_unique<ScenesEffectManager>();
    return *current();
}

void ScenesEffectManager::reset() {
    if (current()) current()->Clear();
    current().reset();
}

ScenesEffectManager::ScenesEffectManager()
    : config(QOR_ConfigManager::getInstance().getJsonTable("scenes_effect_cfg")),
      groupConfig(QOR_ConfigManager::getInstance().getJsonTable("scenes_effect_group_define_cfg")) {
}

void ScenesEffectManager::Play(const std::string& id) {
    const engine::Json* row = JsonUtil::getJsonValue(config.get(), id);
    if (!row || !row->is_object()) return;
    // Points at the row but shares ownership of the whole table, so the row stays valid for as
    // long as an item holds it.
    Play(std::shared_ptr<const engine::Json>(config, row));
}

void ScenesEffectManager::Play(const std::shared_ptr<const engine::Json>& data) {
    if (!data) return;
    const std::string group = JsonUtil::getString(data.get(), "group").value_or("");
    // Creates the list for a new group; both branches below leave at least one item in it.
    ItemList& items = _dic[group];
    if (IsGroupSingle(group) && !items.empty()) {
        // The item decides what happens: the same id restarts its duration, another id replaces
        // its model. Its end callback stays as first set.
        items.front()->Play(data);
        return;
    }
    auto item = std::make_shared<ScenesEffectItem>();
    item->onEndBack = [this](ScenesEffectItem& ended) { onItemEndCall(ended); };
    items.push_back(item);
    item->Play(data);
}

bool ScenesEffectManager::IsGroupSingle(const std::string& group) const {
    const engine::Json* row = JsonUtil::getJsonValue(groupConfig.get(), group);
    // A group without a row in the group table is not single, so its effects add up.
    return row && ConfigField::getInt(row, "is_single", "scenes_effect_group_define_cfg") == 1;
}

void ScenesEffectManager::StopPlayByGroup(const std::string& group) {
    auto found = _dic.find(group);
    if (found == _dic.end()) return;
    // Taken out first: an item's teardown must not find its group half-destroyed.
    ItemList items = std::move(found->second);
    _dic.erase(found);
    // Distroy does not call onEndBack, so onItemEndCall is not entered from this loop.
    for (const auto& item : items) item->Distroy();
}

// The pointer leads into _dic and is invalid once the group is erased, which also happens when its
// last item ends.
const ScenesEffectManager::ItemList* ScenesEffectManager::GetGroupList(
    const std::string& group) const {
    auto found = _dic.find(group);
    return found == _dic.end() ? nullptr : &found->second;
}

void ScenesEffectManager::onItemEndCall(ScenesEffectItem& item) {
    auto found = _dic.find(item.GetGroup());
    if (found == _dic.end()) return;
    ItemList& items = found->second;
    // Matched by address, so another item playing the same effect stays in the group.
    std::erase_if(items, [&](const auto& held) { return held.get() == &item; });
    engine::Log::info("destory  ScenesEffectItem.........");
    // Empty groups are removed, so GetGroupList gives null for a group whose effects have all
    // ended.
    if (items.empty()) _dic.erase(found);
}

void ScenesEffectManager::Clear() {
    auto groups = std::move(_dic);
    // A moved-from map is valid but its content is unspecified, so it is emptied explicitly.
    _dic.clear();
    for (const auto& [group, items] : groups)
        for (const auto& item : items) item->Distroy();
}
