/*
 * Reads one skill's settings out of shared JSON tables and keeps the parsed values. getBaseSkill
 * builds a record once per id; its constructor finds the row and the level details, and the
 * getters then read on demand. Scalars go into one map per type and comma lists into optional
 * members. An absent key is remembered like a found one, so a changed table shows only in records
 * made after reset().
 */
#include "combat/battle/QOR_BaseSkillVO.h"

#include <span>
#include <stdexcept>
#include <type_traits>

#include "combat/battle/QOR_SkillConst.h"
#include "combat/battle/QOR_SkillDataCenter.h"
#include "combat/battle/QOR_SkillListVO.h"
#include "data/ConfigField.h"
#include "data/JsonUtil.h"
#include "data/LanUtil.h"
#include "data/QOR_ConfigManager.h"
#include "data/QOR_ConfigParser.h"
#include "data/QOR_FontConfig.h"
#include "data/QOR_SkillConfig.h"
#include "engine/codec/Strings.h"
#include "engine/core/Log.h"

// An id without a row gets a record too, whose getters give their defaults. The reference stays
// valid while other ids are added, since unordered_map does not move its elements, but not past
// reset().
const std::shared_ptr<QOR_BaseSkillVO>& QOR_BaseSkillVO::getBaseSkill(std::int32_t id) {
    auto found = dic.find(id);
    if (found == dic.end()) found = dic.emplace(id, std::make_shared<QOR_BaseSkillVO>(id)).first;
    return found->second;
}

void QOR_BaseSkillVO::reset() {
    dic.clear();
    configDic.clear();
}

QOR_BaseSkillVO::QOR_BaseSkillVO(std::int32_t id) {
    kid(id);
}

void QOR_BaseSkillVO::kid(std::int32_t id) {
    _kid = id;
    const Tree table = QOR_SkillConfig::getConfig();
    const engine::Json* row = JsonUtil::getJsonObject(table.get(), std::to_string(id));
    // The aliasing shared_ptr points at the row but shares ownership of the whole table, so the
    // row outlives a reload of the config. The "detail" pointer below works the same way.
    _config = row ? Tree(table, row) : nullptr;
    auto found = configDic.find(id);
    if (found == configDic.end()) {
        DetailEntry entry;
        if (const engine::Json* detail = JsonUtil::getJsonObject(row, "detail")) {
            entry.config = Tree(table, detail);
        } else {
            // Without a "detail" object in the row the levels come from a table of their own,
            // "skill" + id, and dt 1 tells the later getters to use that layout.
            entry.dt = 1;
            entry.config =
                QOR_ConfigManager::getInstance().getJsonTable("skill" + std::to_string(id));
        }
        // The entry is kept whatever the lookup gave, so later records of this id do not ask for
        // the table again.
        found = configDic.emplace(id, std::move(entry)).first;
    }
    _detailConfig = found->second.config;
    _detailType = found->second.dt;
}

float QOR_BaseSkillVO::radius() {
    const float value = getFloatValue("radius");
    // The fallback is already scaled: with no radius and a "distance" of 300 the result is 3.
    return value == 0 ? attackDis() : value;
}

std::int32_t QOR_BaseSkillVO::getIntValue(std::string_view key) {
    if (const auto found = intDic.find(key); found != intDic.end()) return found->second;
    const std::int32_t value = ConfigField::getInt(_config.get(), key, where());
    // Also stores the 0 of an absent key. The map is shared with the composed keys of cachedInt,
    // such as "add_fight3", so a row key of that form would collide with them.
    intDic.emplace(std::string(key), value);
    return value;
}

float QOR_BaseSkillVO::getFloatValue(std::string_view key) {
    if (const auto found = floatDic.find(key); found != floatDic.end()) return found->second;
    const float value = ConfigField::getFloat(_config.get(), key, where());
    floatDic.emplace(std::string(key), value);
    return value;
}

std::optional<std::string> QOR_BaseSkillVO::getStringValue(std::string_view key) {
    if (const auto found = stringDic.find(key); found != stringDic.end()) return found->second;
    // An absent key is stored as nullopt, which the lookup above then returns as a hit.
    return stringDic.emplace(std::string(key), JsonUtil::getString(_config.get(), key))
        .first->second;
}

std::int32_t QOR_BaseSkillVO::getAction(std::int32_t step) {
    return stepOf(actionList(), step, 0);
}

float QOR_BaseSkillVO::getActionTime(std::int32_t step) {
    if (!action_time) action_time = numberList<float>("action_time", false);
    // A step outside the list lasts 1, not 0.
    return stepOf(*action_time, step, 1.0f);
}

std::optional<std::string> QOR_BaseSkillVO::getActionEffect(std::int32_t step) {
    const TextItems& list = textList(actionEffect, "actionEffect");
    if (!list.hasKey) return std::nullopt;
    return stepOf(list.items, step, std::string());
}

const std::vector<std::string>* QOR_BaseSkillVO::getSoundList(std::int32_t step) {
    const TextItems& list = textList(soundItems, "sounds");
    if (!list.hasKey) return nullptr;
    // The vector for a step is filled only when first made; a step outside the list leaves it
    // empty but stored. Returned pointers stay valid while other steps are added, because map
    // elements do not move.
    const auto [found, made] = sounds.try_emplace(step);
    if (made && step >= 1 && static_cast<std::size_t>(step) <= list.items.size()) {
        found->second.push_back(list.items[static_cast<std::size_t>(step - 1)]);
    }
    return &found->second;
}

// Not cached, unlike the row values: the learned level can change while the record lives, and the
// next call must see it.
std::int32_t QOR_BaseSkillVO::cool() {
    const QOR_SkillListVO* learned = QOR_SkillDataCenter::instance().getSkillData(_kid);
    if (!learned) return 0;
    const auto& levels = QOR_ConfigParser::getInstance().GetSkillLvDic();
    const auto skill = levels.find(_kid);
    if (skill == levels.end()) return 0;
    const auto row = skill->second.find(learned->skillLvl());
    if (row == skill->second.end()) return 0;
    return ConfigField::getInt(row->second.get(), "cooldown", "skill_level_cfg");
}

const engine::Json* QOR_BaseSkillVO::getLevelDetail(std::int32_t lv) {
    // Details from a separate table are keyed by the level itself, those in the row count from 0:
    // level 3 reads "3" with detail type 1 and "2" otherwise.
    const std::int32_t index = _detailType == 1 ? lv : lv - 1;
    const engine::Json* detail = JsonUtil::getJsonValue(_detailConfig.get(), std::to_string(index));
    return detail && detail->is_object() ? detail : nullptr;
}

std::int32_t QOR_BaseSkillVO::getAddFight(std::int32_t lv) {
    return cachedInt("add_fight" + std::to_string(lv),
                     [&] { return ConfigField::getInt(getLevelDetail(lv), "add_fight", where()); });
}

const engine::Json* QOR_BaseSkillVO::getUpgadeItem(std::int32_t lv) {
    const engine::Json* goods = JsonUtil::getJsonValue(getLevelDetail(lv), "upgrade_goods");
    return goods && goods->is_array() ? goods : nullptr;
}

// With detail type 1 the count stands in the level's own detail; otherwise the row holds one list
// for all levels, where level 1 is item 0.
std::int32_t QOR_BaseSkillVO::getTimes(std::int32_t lv) {
    const std::string key = "skilled_times" + std::to_string(lv);
    if (const auto found = intDic.find(key); found != intDic.end()) return found->second;
    if (_detailType == 1) {
        return cachedInt(
            key, [&] { return ConfigField::getInt(getLevelDetail(lv), "skilled_times", where()); });
    }
    const engine::Json* list = JsonUtil::getJsonObject(_config.get(), "skilled_times");
    if (lv < 1 || !list || !list->is_array() || list->empty()) return 0;
    const auto size = static_cast<std::int32_t>(list->size());
    // Levels past the list repeat its last value.
    if (lv > size) return ConfigField::getInt(list, std::to_string(size - 1), where());
    return cachedInt(key,
                     [&] { return ConfigField::getInt(list, std::to_string(lv - 1), where()); });
}

std::int32_t QOR_BaseSkillVO::maxLv() {
    return cachedInt("maxLv", [&] {
        const bool listed =
            _detailConfig && (_detailConfig->is_array() || _detailConfig->is_object());
        const auto count = listed ? static_cast<std::int32_t>(_detailConfig->size()) : 0;
        // A passive skill with 11 details thus has 10 levels.
        return skill_type() == QOR_SkillConst::SKILL_TYPE_PASSIVE ? count - 1 : count;
    });
}

std::string QOR_BaseSkillVO::getDes(std::int32_t lv) {
    const std::string key = "skill_des" + std::to_string(lv);
    if (const auto found = stringDic.find(key); found != stringDic.end() && found->second) {
        return *found->second;
    }
    // Formatting is done once per level; the finished text, colour tags included, is what the
    // cache holds.
    const std::string pattern = getStringValue("des").value_or("");
    const engine::Json* params =
        JsonUtil::getJsonValue(getLevelDetail(lv), _detailType == 1 ? "remark" : "effect");
    const std::size_t count = params && params->is_array() ? params->size() : 0;
    std::string text;
    if (count == 0) {
        text = pattern;
    } else if (count <= strs1.size()) {
        // Type 1 parameters are plain items, read as "0", "1"; the others are objects, whose text
        // is under "0.reMark", "1.reMark".
        const auto& paths = _detailType == 1 ? strs2 : strs1;
        std::array<std::string, strs1.size()> values;
        // The parts are views into pattern and values, so both must stay unchanged until
        // formateStr has run. The template comes first: two parameters make parts of template,
        // value 0, value 1, and a span of 3.
        std::array<std::string_view, strs1.size() + 1> parts{pattern};
        for (std::size_t i = 0; i < count; ++i) {
            values[i] = JsonUtil::getString(params, paths[i]).value_or("");
            parts[i + 1] = values[i];
        }
        text = LanUtil::formateStr(
            LanUtil::Parts(std::span<const std::string_view>(parts.data(), count + 1)));
    }
    std::string result = "[" + std::string(QOR_FontConfig::Brown_Text2_str) + "]" + text + "[-]";
    stringDic.insert_or_assign(key, result);
    return result;
}

std::int32_t QOR_BaseSkillVO::rushRange(std::size_t index) {
    if (!onrushRange) {
        onrushRange = numberList<std::int32_t>("onrushRange", false);
        // A lone value is dropped, so that minimum and maximum are either both given or both 0.
        if (onrushRange->size() < 2) onrushRange->clear();
    }
    return index < onrushRange->size() ? (*onrushRange)[index] : 0;
}

// Reads the same comma list as getActionEffect, but by index from 0. The division drops the
// fraction: "1250" gives 12. A text that is not a number is logged and gives 0.
std::int32_t QOR_BaseSkillVO::actionEffectHundredths(std::size_t index) {
    const TextItems& list = textList(actionEffect, "actionEffect");
    if (index >= list.items.size()) return 0;
    try {
        return JsonUtil::parseInt(list.items[index]) / 100;
    } catch (const std::invalid_argument& error) {
        engine::Log::warning(where() + ".actionEffect: " + error.what());
        return 0;
    }
}

const std::vector<std::int32_t>& QOR_BaseSkillVO::actionList() {
    if (!actions) actions = numberList<std::int32_t>("actions", false);
    return *actions;
}

const std::vector<float>& QOR_BaseSkillVO::shakeList(std::optional<std::vector<float>>& list,
                                                     std::string_view key) {
    // Empty items count as 0 here, so a step can leave its shake value blank without shifting the
    // steps after it.
    if (!list) list = numberList<float>(key, true);
    return *list;
}

const QOR_BaseSkillVO::TextItems& QOR_BaseSkillVO::textList(std::optional<TextItems>& list,
                                                            std::string_view key) {
    if (list) return *list;
    // The optional is filled before the key is read, so an absent key is also looked up only once,
    // with hasKey left false.
    TextItems& made = list.emplace(TextItems{});
    const std::optional<std::string> text = JsonUtil::getString(_config.get(), key);
    if (!text) return made;
    made.hasKey = true;
    for (std::string_view item : engine::Strings::split(*text, ',')) made.items.emplace_back(item);
    return made;
}

// Parses a comma list anew on each call; the callers keep the result. With emptyItemIsZero "5,,3"
// gives 5, 0, 3. One unreadable item discards the whole list, since skipping it would move later
// values to the wrong step.
template <typename T>
std::vector<T> QOR_BaseSkillVO::numberList(std::string_view key, bool emptyItemIsZero) {
    const std::optional<std::string> text = JsonUtil::getString(_config.get(), key);
    if (!text) return {};
    std::vector<T> list;
    for (std::string_view item : engine::Strings::split(*text, ',')) {
        if (emptyItemIsZero && engine::Strings::trim(item).empty()) {
            list.push_back(0);
            continue;
        }
        try {
            if constexpr (std::is_same_v<T, float>) {
                list.push_back(JsonUtil::parseFloat(item));
            } else {
                list.push_back(JsonUtil::parseInt(item));
            }
        } catch (const std::invalid_argument& error) {
            // Callers then see the past-the-end defaults at every step.
            engine::Log::warning(where() + "." + std::string(key) + ": " + error.what() +
                                 ", read as empty");
            return {};
        }
    }
    return list;
}

// The step becomes an index from 0 in a dotted path: step 1 of "everyEffect" reads
// "everyEffect.0". The full path is the cache key, so each step is kept separately.
std::optional<std::string> QOR_BaseSkillVO::stepEffect(std::string_view key, std::int32_t step) {
    return getStringValue(std::string(key) + "." + std::to_string(step - 1));
}

template <typename Compute>
std::int32_t QOR_BaseSkillVO::cachedInt(const std::string& key, Compute compute) {
    if (const auto found = intDic.find(key); found != intDic.end()) return found->second;
    // compute may itself add to intDic, as maxLv does through skill_type(), so no iterator is held
    // across the call and the value is inserted only afterwards.
    const std::int32_t value = compute();
    intDic.emplace(key, value);
    return value;
}

std::string QOR_BaseSkillVO::where() const {
    return "skill_cfg " + std::to_string(_kid);
}
