/*
 * Builds skill id lists from config tables and keeps them in static caches until reset(). Lists by
 * gender and type come from scanning the skill table once. State skills combine three cached
 * config lists with what QOR_SkillDataCenter says is learned, so that result is put together on
 * each call.
 */
#include "combat/battle/QOR_SkillConst.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string>

#include "combat/battle/QOR_SkillDataCenter.h"
#include "data/CommonConfig.h"
#include "data/ConfigField.h"
#include "data/JsonUtil.h"
#include "data/QOR_SkillConfig.h"
#include "engine/core/Log.h"

namespace {

// The ids of a common_cfg list; a list with an item that is not a number reads as empty.
QOR_SkillConst::SkillIds idsOf(const std::shared_ptr<const engine::Json>& list,
                               std::string_view name) {
    // Returns an empty list, not the ids read so far, when an item fails to parse.
    QOR_SkillConst::SkillIds ids;
    if (!list) return ids;
    for (const engine::Json& item : *list) {
        const std::optional<std::string> text = JsonUtil::textOf(item);
        try {
            ids.push_back(JsonUtil::parseInt(text.value_or("")));
        } catch (const std::invalid_argument& error) {
            engine::Log::warning("common_cfg " + std::string(name) + ": " + error.what() +
                                 ", read as empty");
            return {};
        }
    }
    return ids;
}

void appendStateSkills(const QOR_SkillConst::SkillIds& list, QOR_SkillConst::SkillIds& out) {
    const QOR_SkillDataCenter& center = QOR_SkillDataCenter::instance();
    // out may already hold ids of earlier lists, so the size before tells whether this one added
    // any. From 11, 12, 13 with 12 and 13 learned both are added; with none learned, 11 is.
    const std::size_t before = out.size();
    for (std::int32_t id : list) {
        if (center.isSkilllearn(id)) out.push_back(id);
    }
    if (out.size() == before && !list.empty()) out.push_back(list.front());
}

}  // namespace

const QOR_SkillConst::SkillIds& QOR_SkillConst::getSkillList(std::int32_t gender,
                                                             std::int32_t type) {
    // The result is a reference into this cache and ends with reset().
    auto& cache = gender == 1 ? maleSkills : femaleSkills;
    if (const auto found = cache.find(type); found != cache.end()) return found->second;
    const auto table = QOR_SkillConfig::getConfig();
    // Not cached while the table is missing, so that a later call sees it.
    static const SkillIds none;
    if (!table) return none;
    SkillIds& list = cache[type];
    for (const auto& [key, row] : table->items()) {
        std::int32_t id = 0;
        const auto [end, status] = std::from_chars(key.data(), key.data() + key.size(), id);
        // The whole key must be a number: "12a" parses as 12 but stops early and is skipped.
        if (status != std::errc{} || end != key.data() + key.size()) continue;
        const std::string where = "skill_cfg " + key;
        if (ConfigField::getInt(&row, "skill_type", where) != type) continue;
        const std::int32_t job = ConfigField::getInt(&row, "job", where);
        if (job == 0 || job == gender) list.push_back(id);
    }
    // Sorts the cached list in place and returns that same list, so ids ascend whatever order the
    // table has.
    return sort(list);
}

QOR_SkillConst::SkillIds QOR_SkillConst::getStateSkills(std::int32_t) {
    // The first list stands for all three: they are filled together and reset together.
    if (!ramaList1) {
        ramaList1 = idsOf(CommonConfig::getRamaSkillList1(), "rama_skills1");
        ramaList2 = idsOf(CommonConfig::getRamaSkillList2(), "rama_skills2");
        ramaList3 = idsOf(CommonConfig::getRamaSkillList3(), "rama_skills3");
    }
    SkillIds skills;
    for (const auto* list : {&*ramaList1, &*ramaList2, &*ramaList3}) {
        appendStateSkills(*list, skills);
    }
    return skills;
}

QOR_SkillConst::SkillIds& QOR_SkillConst::sort(SkillIds& list) {
    // Ascending by number; the argument itself is changed and returned, not a copy.
    std::sort(list.begin(), list.end());
    return list;
}

void QOR_SkillConst::reset() {
    maleSkills.clear();
    femaleSkills.clear();
    ramaList1.reset();
    ramaList2.reset();
    ramaList3.reset();
}
