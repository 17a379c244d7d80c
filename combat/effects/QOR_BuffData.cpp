/*
 * Binds a buff id to its configuration row and counts the remaining time down from initData. The
 * display settings are read through the row found by the last buffId call, so an id must be set
 * before they carry anything.
 */
#include "combat/effects/QOR_BuffData.h"

#include <algorithm>

#include "data/ConfigField.h"
#include "data/JsonUtil.h"
#include "data/QOR_ConfigManager.h"
#include "engine/time/Time.h"
#include "world/Rounding.h"

void QOR_BuffData::initData(std::int32_t id, std::int32_t last_tick) {
    buffId(id);
    lask_tick = last_tick;
    // Cleared at every initialisation, so an attacker has to be set after this call.
    attackor = 0;
    s_time = static_cast<float>(engine::Time::realtimeSinceStartup());
}

void QOR_BuffData::buffId(std::int32_t id) {
    _buffId = id;
    const auto table = QOR_ConfigManager::getInstance().getJsonTable("buff_cfg");
    const engine::Json* row = JsonUtil::getJsonObject(table.get(), std::to_string(id));
    // The row pointer shares ownership of the table and so keeps it alive.
    _config = row ? std::shared_ptr<const engine::Json>(table, row) : nullptr;
}

std::int32_t QOR_BuffData::show_sort() const {
    return ConfigField::getInt(_config.get(), "show_sort", "buff_cfg");
}

std::optional<std::string> QOR_BuffData::effect() const {
    return JsonUtil::getString(_config.get(), "Effect");
}

std::int32_t QOR_BuffData::effectShowEveryOne() const {
    return ConfigField::getInt(_config.get(), "effectShowEveryOne", "buff_cfg");
}

std::int32_t QOR_BuffData::leftTime() const {
    // A 10 s buff asked 3.2 s after initData has 6.8 s left and reports 6; during its last second
    // it already reports 0.
    const double left = lask_tick - (engine::Time::realtimeSinceStartup() - s_time);
    return left < 0 ? 0 : truncToInt(left);
}

std::vector<std::shared_ptr<QOR_BuffData>>& QOR_BuffData::sort(
    std::vector<std::shared_ptr<QOR_BuffData>>& list) {
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        const std::int32_t sortA = a->show_sort();
        const std::int32_t sortB = b->show_sort();
        return sortA != sortB ? sortA < sortB : a->buffId() < b->buffId();
    });
    return list;
}
