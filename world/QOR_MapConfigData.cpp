/*
 * Serves one scene's settings from its row in the shared config tables. getMapConfig makes the
 * record, whose constructor borrows the row and uses src_id to find the jump entry that goes with
 * it. Numbers, strings, the route list, the safe circles and the chosen spawn points are worked
 * out on first request and cached in the record, so they stay fixed until reset, which also leaves
 * earlier references dangling.
 */
#include "world/QOR_MapConfigData.h"

#include <random>
#include <string_view>

#include "data/ConfigField.h"
#include "data/JsonUtil.h"
#include "data/QOR_ConfigManager.h"
#include "data/QOR_ConfigParser.h"

std::unordered_map<std::int32_t, std::unique_ptr<QOR_MapConfigData>> QOR_MapConfigData::dic;

namespace {

// Rows are keyed by the decimal text of the identifier, so 12 is looked up as "12". The result
// points into the tree and lives only as long as the caller keeps the table.
const engine::Json* objectAt(const QOR_MapConfigData::Tree& table, std::int32_t key) {
    if (!table || !table->is_object()) return nullptr;
    const auto found = table->find(std::to_string(key));
    return found != table->end() && found->is_object() ? &*found : nullptr;
}

std::minstd_rand& bornPointRandom() {
    static std::minstd_rand random{std::random_device{}()};
    return random;
}

}  // namespace

QOR_MapConfigData& QOR_MapConfigData::getMapConfig(std::int32_t id) {
    auto found = dic.find(id);
    if (found == dic.end()) {
        // The record sits behind a pointer, so references handed out survive later growth of the
        // map. Plain new is needed because std::make_unique cannot reach the private constructor.
        found =
            dic.emplace(id, std::unique_ptr<QOR_MapConfigData>(new QOR_MapConfigData(id))).first;
    }
    return *found->second;
}

void QOR_MapConfigData::reset() {
    dic.clear();
}

QOR_MapConfigData::QOR_MapConfigData(std::int32_t id)
    : mapId(id), where_("scenes_cfg row " + std::to_string(id)) {
    QOR_ConfigManager& store = QOR_ConfigManager::getInstance();
    scenes_ = store.getJsonTable("scenes_cfg");
    _config = objectAt(scenes_, id);
    jumpTable_ = store.getJsonTable("jumppoint_cfg");
    // src_id() caches what it reads, so _config has to be set before this call; otherwise the
    // scene's own identifier would stick.
    const engine::Json* jumpEntry = objectAt(jumpTable_, src_id());
    if (jumpEntry && _config) {
        // Kept apart from the pointer so that a jump entry without a "jump" value gives null, not
        // the row's own value.
        jumpMerged_ = true;
        mergedJump_ = JsonUtil::getJsonObject(jumpEntry, "jump");
    }
}

std::int32_t QOR_MapConfigData::src_id() {
    const auto found = intDic.find("src_id");
    if (found != intDic.end()) return found->second;
    const std::int32_t read = ConfigField::getInt(_config, "src_id", where_);
    // Stored under the field's own name, so getIntValue("src_id") returns the substituted
    // identifier too: scene 5 with a "src_id" of 0 gives 5.
    return intDic.emplace("src_id", read == 0 ? mapId : read).first->second;
}

std::int32_t QOR_MapConfigData::getIntValue(const std::string& str) {
    const auto found = intDic.find(str);
    if (found != intDic.end()) return found->second;
    return intDic.emplace(str, ConfigField::getInt(_config, str, where_)).first->second;
}

const std::optional<std::string>& QOR_MapConfigData::getStringValue(const std::string& str) {
    const auto found = stringDic.find(str);
    if (found != stringDic.end()) return found->second;
    return stringDic.emplace(str, JsonUtil::getString(_config, str)).first->second;
}

const engine::Json* QOR_MapConfigData::jump() const {
    return jumpMerged_ ? mergedJump_ : rawValue("jump");
}

const engine::Json* QOR_MapConfigData::rawValue(const char* field) const {
    return JsonUtil::getJsonObject(_config, field);
}

const engine::Json* QOR_MapConfigData::listValue(const char* field) const {
    const engine::Json* value = rawValue(field);
    return value && value->is_array() ? value : nullptr;
}

const std::vector<std::uint32_t>& QOR_MapConfigData::ai_path() {
    if (aiPathList) return *aiPathList;
    // Created before any check, so a missing or unusable text is remembered as an empty list.
    std::vector<std::uint32_t>& list = aiPathList.emplace();
    const std::optional<std::string> text = JsonUtil::getString(_config, "ai_path");
    if (!text || text->find(';') == std::string::npos) return list;
    std::string_view rest = *text;
    while (true) {
        const std::size_t cut = rest.find(';');
        if (const auto node = ConfigField::parseUInt(rest.substr(0, cut), where_ + ", ai_path")) {
            list.push_back(*node);
        }
        // Tested after the piece is parsed so that the last one counts: "3;7" yields 3, then 7
        // from the remainder without a separator.
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    return list;
}

engine::Vector2 QOR_MapConfigData::findMonsterBornPoint(const std::string& monsterId) {
    const auto found = monsterDic.find(monsterId);
    if (found != monsterDic.end()) return found->second;
    engine::Vector2 point{-1, -1};
    const std::optional<std::int32_t> proto =
        ConfigField::parseInt(monsterId, "monster identifier of " + where_);
    const std::vector<NpcSpwanVo>* spawns =
        proto ? QOR_ConfigParser::getInstance().GetMonsterSpawnList(mapId, *proto) : nullptr;
    if (spawns && !spawns->empty()) {
        // Both bounds are inclusive, hence size - 1, which would wrap round for an empty list
        // without the check above.
        std::uniform_int_distribution<std::size_t> pick(0, spawns->size() - 1);
        const NpcSpwanVo& spawn = (*spawns)[pick(bornPointRandom())];
        point = {spawn.px, spawn.py};
    }
    return monsterDic.emplace(monsterId, point).first->second;
}

void QOR_MapConfigData::buildAreas() {
    std::vector<AreaStruct>& areas = areaList.emplace();
    const engine::Json* list = rawValue("safe_area");
    if (!list || !list->is_array()) return;
    const std::string where = where_ + ", safe_area";
    for (const engine::Json& circle : *list) {
        // Widened before squaring: a radius of 50000 squares to 2500000000, beyond 32 bits signed.
        // The record keeps the square, so no root is needed later.
        const std::int64_t r = ConfigField::getInt(&circle, "r", where);
        areas.push_back({ConfigField::getInt(&circle, "center_x", where),
                         ConfigField::getInt(&circle, "center_y", where), r * r});
    }
}

bool QOR_MapConfigData::isSafeArea(std::int32_t posX, std::int32_t posY) {
    if (!areaList) buildAreas();
    for (const AreaStruct& area : *areaList) {
        // 64-bit, so that far points cannot wrap round into a circle.
        const std::int64_t dx = std::int64_t{area.posX} - posX;
        const std::int64_t dy = std::int64_t{area.posY} - posY;
        // With radius 5 around (10, 10), the point (13, 14) gives 9 + 16 = 25 and is outside,
        // while (13, 13) gives 18 and is inside.
        if (dx * dx + dy * dy < area.r) return true;
    }
    return false;
}
