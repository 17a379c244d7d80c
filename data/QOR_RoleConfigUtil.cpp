/*
 * Answers questions about role systems from design tables: values by level, models, mount points,
 * skills, attribute gains and experience. A lookup joins a row key and a field into a dotted path
 * such as "12.exp" and lets JsonUtil follow it in a tree from QOR_ConfigManager. Level tables are
 * chosen by system number, the others by name. getModelNameEx instead searches three trees held in
 * a file-wide snapshot, which InitRoleConfig takes and reset drops.
 */
#include "data/QOR_RoleConfigUtil.h"

#include <stdexcept>

#include "data/JsonUtil.h"
#include "data/LanUtil.h"
#include "data/QOR_ConfigManager.h"
#include "data/QOR_RoleDefine.h"
#include "resources/StringCache.h"

namespace {

using Tree = std::shared_ptr<const engine::Json>;

// The trees getModelNameEx searches. The taken flag tells "not fetched yet" from "fetched, but
// missing", since both leave null pointers.
struct AppearanceTables {
    bool taken = false;
    Tree roleWingDic;
    Tree roleWeaponDic;
    Tree roleMountsDic;
};

AppearanceTables appearance;

Tree tableOf(std::string_view name) {
    return QOR_ConfigManager::getInstance().getJsonTable(std::string(name));
}

// Three floats, or none when a piece is not a number.
std::optional<engine::Vector3> vectorOf(const std::string (&pieces)[3]) {
    try {
        return engine::Vector3{JsonUtil::parseFloat(pieces[0]), JsonUtil::parseFloat(pieces[1]),
                               JsonUtil::parseFloat(pieces[2])};
    } catch (const std::invalid_argument&) {
        // No vector at all rather than a partly read one, so that callers use their whole
        // fallback.
        return std::nullopt;
    }
}

// The level tables hold vectors as lists of at least three numbers.
engine::Vector3 listVector(const engine::Json* value, engine::Vector3 fallback) {
    // Numbers past the third are ignored.
    if (!value || !value->is_array() || value->size() < 3) return fallback;
    std::string pieces[3];
    for (std::size_t i = 0; i < 3; ++i) {
        const std::optional<std::string> text = JsonUtil::textOf((*value)[i]);
        // One unusable element gives up the whole vector.
        if (!text) return fallback;
        pieces[i] = *text;
    }
    return vectorOf(pieces).value_or(fallback);
}

// The appearance tables hold them as texts of exactly three comma-separated numbers.
engine::Vector3 textVector(const engine::Json* value, engine::Vector3 fallback) {
    if (!value || !value->is_string()) return fallback;
    const std::string& text = value->get_ref<const std::string&>();
    std::string pieces[3];
    std::size_t from = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t comma = text.find(',', from);
        // The first two pieces must end at a comma and the third must not. "1,2" fails at the
        // second piece, which finds no comma; "1,2,3,4" fails at the third, which finds one.
        if ((i < 2) == (comma == std::string::npos)) return fallback;
        // For the third piece comma is npos, and substr cuts the oversized length at the end of
        // the text.
        pieces[i] = text.substr(from, comma - from);
        from = comma + 1;
    }
    return vectorOf(pieces).value_or(fallback);
}

std::string idPath(int id, std::string_view field) {
    return LanUtil::StringProfile({std::to_string(id), ".", field});
}

QOR_RoleConfigUtil::SkillEntry skillEntry(std::int32_t learLv, std::int32_t skillId) {
    return {{"learLv", learLv}, {"skillId", skillId}};
}

}  // namespace

Tree QOR_RoleConfigUtil::levelTable(int system) {
    // A system outside the list throws std::out_of_range; a negative one does too, as the cast
    // turns it into a huge index.
    return tableOf(QOR_RoleDefine::config_name_lvs.at(static_cast<std::size_t>(system)));
}

std::string QOR_RoleConfigUtil::levelPath(int lv, std::string_view field) {
    return LanUtil::StringProfile({std::to_string(lv), ".", field});
}

std::int32_t QOR_RoleConfigUtil::levelInt(int system, int lv, std::string_view field) {
    // The temporary tree lives until the end of this statement, long enough because the number is
    // returned by value.
    return JsonUtil::getInt(levelTable(system).get(), levelPath(lv, field));
}

QOR_RoleConfigUtil::Text QOR_RoleConfigUtil::levelText(int system, int lv, std::string_view field) {
    return JsonUtil::getString(levelTable(system).get(), levelPath(lv, field));
}

QOR_RoleConfigUtil::List QOR_RoleConfigUtil::levelList(int system, int lv, std::string_view field) {
    // Held in a variable because value points into this tree.
    const Tree table = levelTable(system);
    const engine::Json* value = JsonUtil::getJsonObject(table.get(), levelPath(lv, field));
    // The result points at the list but shares ownership of the whole table, so the caller may
    // keep it after this function returns.
    return value && value->is_array() ? List(table, value) : nullptr;
}

engine::Vector3 QOR_RoleConfigUtil::levelVector(int system, int lv, std::string_view field,
                                                engine::Vector3 fallback) {
    const Tree table = levelTable(system);
    return listVector(JsonUtil::getJsonObject(table.get(), levelPath(lv, field)), fallback);
}

QOR_RoleConfigUtil::Text QOR_RoleConfigUtil::idText(const char* table, int id,
                                                    std::string_view field) {
    return JsonUtil::getString(tableOf(table).get(), idPath(id, field));
}

engine::Vector3 QOR_RoleConfigUtil::idVector(const char* table, int id, std::string_view field,
                                             engine::Vector3 fallback) {
    const Tree cfg = tableOf(table);
    return textVector(JsonUtil::getJsonObject(cfg.get(), idPath(id, field)), fallback);
}

// Element 0 is the follow range, element 1 the follow height.
std::array<float, 2> QOR_RoleConfigUtil::follow(const char* table, int id) {
    const Tree cfg = tableOf(table);
    return {JsonUtil::getFloat(cfg.get(), idPath(id, "follow_range")),
            JsonUtil::getFloat(cfg.get(), idPath(id, "follow_height"))};
}

std::int32_t QOR_RoleConfigUtil::getBaseEqu(int system, int lv, int pos) {
    // levelInt puts the level in front, so level 3 and position 2 read "3.base_equ.2".
    return levelInt(system, lv, LanUtil::StringProfile({"base_equ.", std::to_string(pos)}));
}

std::vector<std::int32_t> QOR_RoleConfigUtil::getUpgradeItems(int system, int lv) {
    std::vector<std::int32_t> items;
    const List list = levelList(system, lv, "item");
    if (!list) return items;
    for (const engine::Json& item : *list) {
        const std::optional<std::string> text = JsonUtil::textOf(item);
        // An element without a text form becomes 0 instead of being skipped, so positions still
        // match the table's list.
        items.push_back(text ? JsonUtil::parseInt(*text) : 0);
    }
    return items;
}

QOR_RoleConfigUtil::Text QOR_RoleConfigUtil::getModel(int system, int lv, int gender) {
    if (gender == QOR_RoleDefine::FEMALE) {
        // Only an absent text falls through to the common model; an empty one counts as present
        // and is returned.
        if (Text female = levelText(system, lv, "model_female")) return female;
    }
    return levelText(system, lv, "model");
}

QOR_RoleConfigUtil::Text QOR_RoleConfigUtil::getModelName(int system, int lv, int gender) {
    if (gender == QOR_RoleDefine::FEMALE) {
        // Falls back in the same way as getModel, so a female model without its own name gets the
        // common name.
        if (Text female = levelText(system, lv, "model_female_name")) return female;
    }
    return levelText(system, lv, "model_name");
}

QOR_RoleConfigUtil::Text QOR_RoleConfigUtil::getMountPoint(int system, int lv, int gender) {
    // There is no fallback between genders here: a level without an entry for this gender gives
    // none.
    return levelText(system, lv, LanUtil::StringProfile({"mountPoint.", std::to_string(gender)}));
}

QOR_RoleConfigUtil::Text QOR_RoleConfigUtil::geWeaponModelName(int id, int gender) {
    // Row 7 and gender 1 read "7.model_name_1".
    return idText("role_weapon_cfg", id,
                  LanUtil::StringProfile({"model_name_", std::to_string(gender)}));
}

QOR_RoleConfigUtil::Text QOR_RoleConfigUtil::geWeaponMountPoint(int id, int gender) {
    return idText("role_weapon_cfg", id,
                  LanUtil::StringProfile({"mountPoint_", std::to_string(gender)}));
}

// getModelNameEx calls this on first need. The trees are then held, so a table replaced in the
// store later is not seen until this is called again or reset() has run.
void QOR_RoleConfigUtil::InitRoleConfig() {
    appearance.taken = true;
    appearance.roleWingDic = tableOf("role_wing_cfg");
    appearance.roleWeaponDic = tableOf("role_weapon_cfg");
    appearance.roleMountsDic = tableOf("role_mounts_cfg");
}

QOR_RoleConfigUtil::Text QOR_RoleConfigUtil::getModelNameEx(int id) {
    if (!appearance.taken) InitRoleConfig();
    const std::string key = std::to_string(id);
    // Wings come first, then weapons, then mounts. The first table with a row under the id
    // decides, even when that row gives no name.
    for (const Tree* table :
         {&appearance.roleWingDic, &appearance.roleWeaponDic, &appearance.roleMountsDic}) {
        if (!*table || !(*table)->is_object()) continue;
        const auto row = (*table)->find(key);
        if (row == (*table)->end()) continue;
        // The same field names serve all three tables. A row whose own id disagrees with its key
        // gives the empty text, just as an unknown id does.
        if (JsonUtil::getInt(&*row, ROLE_WING_ID_KEY) != id) return std::string();
        const engine::Json* model = JsonUtil::getJsonObject(&*row, ROLE_WING_MODEL_NAME_KEY);
        // A row that is found but holds no model text gives none, which callers can tell from the
        // empty text of an unknown id.
        return model && model->is_string() ? Text(model->get<std::string>()) : std::nullopt;
    }
    return std::string();
}

std::vector<QOR_RoleConfigUtil::SkillEntry> QOR_RoleConfigUtil::getSkillList(int system) {
    std::vector<SkillEntry> list;
    const std::int32_t base = QOR_RoleDefine::baseSkillList.at(static_cast<std::size_t>(system));
    // A base skill of 0 means the system has none; otherwise it counts as learnt at level 1.
    if (base != 0) list.push_back(skillEntry(1, base));
    const Tree table = levelTable(system);
    if (table && table->is_object()) {
        for (const auto& [level, row] : table->items()) {
            const std::int32_t skill = JsonUtil::getInt(&row, "add_skill");
            // The row's key is the level at which its skill is learnt; rows with 0 add nothing.
            if (skill != 0) list.push_back(skillEntry(JsonUtil::parseInt(level), skill));
        }
    }
    // sort returns a reference to the local list, so the return value is a copy of it.
    return sort(list);
}

std::vector<QOR_RoleConfigUtil::SkillEntry>& QOR_RoleConfigUtil::sort(
    std::vector<SkillEntry>& list) {
    // Sorts in place by rising learLv: after round i, position i holds the smallest of what was
    // left. Entries of equal level may change places: A5, B5, C1 becomes C1, B5, A5, because C1 is
    // swapped with A5.
    for (std::size_t i = 0; i < list.size(); ++i) {
        for (std::size_t j = i + 1; j < list.size(); ++j) {
            if (list[j].at("learLv") < list[i].at("learLv")) std::swap(list[i], list[j]);
        }
    }
    return list;
}

std::vector<QOR_ParamStruct> QOR_RoleConfigUtil::compareParam(int system, int lv, int targetLv) {
    const Tree table = levelTable(system);
    StringCache& cache = StringCache::getInstance();
    const std::string from = cache.getNumStr(lv);
    const std::string to = cache.getNumStr(targetLv);
    std::vector<QOR_ParamStruct> deltas;
    for (std::size_t i = 0; i < QOR_RoleDefine::paramList.size(); ++i) {
        const std::string_view name = QOR_RoleDefine::paramList[i];
        const std::int32_t a =
            JsonUtil::getInt(table.get(), LanUtil::StringProfile({from, ".", name}));
        const std::int32_t b =
            JsonUtil::getInt(table.get(), LanUtil::StringProfile({to, ".", name}));
        // Unchanged attributes stay in with 0, so the result has one entry for each name in
        // paramList, in that order. 120 at lv and 150 at targetLv give 30; a drop gives a negative
        // value.
        deltas.emplace_back(std::string(name), static_cast<std::int32_t>(i), b - a);
    }
    return deltas;
}

std::vector<QOR_ParamStruct> QOR_RoleConfigUtil::getPerParamList(const std::string& id) {
    const Tree table = tableOf("role_up_zq");
    std::vector<QOR_ParamStruct> params;
    for (std::size_t i = 0; i < QOR_RoleDefine::paramList.size(); ++i) {
        const std::string_view name = QOR_RoleDefine::paramList[i];
        const std::int32_t value =
            JsonUtil::getInt(table.get(), LanUtil::StringProfile({id, ".", name}));
        // Zero values are left out, unlike in compareParam. The index is still the place in
        // paramList, not in this result, because force() and lanIndex() look up their lists by it.
        if (value != 0) params.emplace_back(std::string(name), static_cast<std::int32_t>(i), value);
    }
    return params;
}

std::int32_t QOR_RoleConfigUtil::getPerGrow(const std::string& id) {
    return JsonUtil::getInt(tableOf("role_up_zq").get(), LanUtil::StringProfile({id, ".growth"}));
}

std::int64_t QOR_RoleConfigUtil::getUpgradeExp(int lv) {
    const std::string level = std::to_string(lv);
    // The path is cached under EXP and the level, so both parts must depend on nothing but lv.
    const std::string& path = StringCache::getInstance().getCacheString(
        StringCache::EXP, lv, StringCache::LINK_STR_Profile, {level, ".exp"});
    return JsonUtil::getInt64(tableOf("player_level").get(), path);
}

void QOR_RoleConfigUtil::reset() {
    // Also clears the taken flag, so the next getModelNameEx fetches its tables again instead of
    // using trees of a store that may have been replaced.
    appearance = AppearanceTables{};
    maxLvDic.clear();
    redDotDic.clear();
    IsRedDot = false;
}
