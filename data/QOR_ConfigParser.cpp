/*
 * Regroups the rows of design tables so that they can be found by scene, prototype, group, kind,
 * skill level or sprite name. A getter looks at its optional member first: when that is empty, it
 * fills the index by walking the table from QOR_ConfigManager through eachRow, and later calls
 * return the same object. NPCs and exits share one table and are filled in one pass, together with
 * their order lists. Returned references and pointers reach into the single instance, so reset()
 * ends them.
 */
#include "data/QOR_ConfigParser.h"

#include <stdexcept>

#include "data/JsonUtil.h"
#include "data/QOR_ConfigManager.h"
#include "engine/core/Log.h"

namespace {

using Tree = std::shared_ptr<const engine::Json>;

std::unique_ptr<QOR_ConfigParser> instance;

Tree tableOf(const char* name) {
    return QOR_ConfigManager::getInstance().getJsonTable(name);
}

// The rows of a list table, or of a dictionary table in table order; none for another shape.
template <typename Visit>
void eachRow(const Tree& table, bool list, Visit visit) {
    // A null table is passed over like one of the wrong shape, so the caller ends with an empty
    // index instead of an error.
    if (!table || (list ? !table->is_array() : !table->is_object())) return;
    // Rows are borrowed from the tree: visit must copy what it keeps, or share the table's
    // ownership as GetSkillLvDic does.
    for (const engine::Json& row : *table) visit(row);
}

std::int32_t intAt(const engine::Json& row, const char* field) {
    return JsonUtil::getInt(&row, field);
}

float floatAt(const engine::Json& row, const char* field) {
    return JsonUtil::getFloat(&row, field);
}

// Monster, NPC and exit rows have these five fields in common, so all of them are read here.
NpcSpwanVo spawnOf(const engine::Json& row) {
    return {intAt(row, "protoid"), intAt(row, "sceneid"), floatAt(row, "px"), floatAt(row, "py"),
            intAt(row, "dir")};
}

}  // namespace

QOR_ConfigParser& QOR_ConfigParser::getInstance() {
    if (!instance) instance = std::make_unique<QOR_ConfigParser>();
    return *instance;
}

void QOR_ConfigParser::reset() {
    instance.reset();
}

const QOR_ConfigParser::MonsterSpawnDic& QOR_ConfigParser::GetMonsterSpawnDic() {
    if (_monsterSpawnDic) return *_monsterSpawnDic;
    // The index is in place before the table is read, so a missing table counts as built and
    // leaves it empty until reset().
    MonsterSpawnDic& index = _monsterSpawnDic.emplace();
    eachRow(tableOf("monster_spawn_cfg"), true, [&](const engine::Json& row) {
        const NpcSpwanVo spawn = spawnOf(row);
        // A monster may have several points in a scene: two rows for scene 3 and prototype 7 both
        // land in index[3][7], in table order.
        index[spawn.sceneid][spawn.protoid].push_back(spawn);
    });
    return index;
}

const std::vector<NpcSpwanVo>* QOR_ConfigParser::GetMonsterSpawnList(std::int32_t sceneId,
                                                                     std::int32_t protoId) {
    const MonsterSpawnDic& index = GetMonsterSpawnDic();
    // A lookup by find, unlike [], adds no empty scene or monster when it misses.
    const auto scene = index.find(sceneId);
    if (scene == index.end()) return nullptr;
    const auto monster = scene->second.find(protoId);
    return monster == scene->second.end() ? nullptr : &monster->second;
}

const QOR_ConfigParser::NpcSpwanDic& QOR_ConfigParser::GetNpcSpwanDic() {
    if (!_npcSpwanDic) wrapNpcSpawnAndExitSpwan();
    return *_npcSpwanDic;
}

const std::vector<std::int32_t>& QOR_ConfigParser::spawnOrder(
    const ById<std::vector<std::int32_t>>& orders, std::int32_t sceneId) {
    // Gives the returned reference something lasting to name when the scene has no entry.
    static const std::vector<std::int32_t> none;
    // orders is one of this object's own maps, possibly still unfilled; the pass fills that same
    // map, so the reference sees the result. The order lists have no built state of their own,
    // hence the test of _npcSpwanDic.
    if (!_npcSpwanDic) wrapNpcSpawnAndExitSpwan();
    const auto found = orders.find(sceneId);
    return found == orders.end() ? none : found->second;
}

const std::vector<std::int32_t>& QOR_ConfigParser::GetNpcSpwanOrder(std::int32_t sceneId) {
    return spawnOrder(_npcSpwanOrder, sceneId);
}

const std::vector<std::int32_t>& QOR_ConfigParser::GetExitSpwanOrder(std::int32_t sceneId) {
    return spawnOrder(_exitSpwanOrder, sceneId);
}

const QOR_ConfigParser::ExitSpwanDic& QOR_ConfigParser::GetExitSpwanDic() {
    // The pass that fills this index fills the NPC one too, so whichever is asked for first
    // readies both.
    if (!_exitSpwanDic) wrapNpcSpawnAndExitSpwan();
    return *_exitSpwanDic;
}

// May be called again: emplace replaces both dictionaries, which ends references into the old
// ones, and the order lists are cleared so that no id is appended twice.
void QOR_ConfigParser::wrapNpcSpawnAndExitSpwan() {
    NpcSpwanDic& npcs = _npcSpwanDic.emplace();
    _npcSpwanOrder.clear();
    _exitSpwanOrder.clear();
    ExitSpwanDic& exits = _exitSpwanDic.emplace();
    eachRow(tableOf("npc_spawn_cfg"), true, [&](const engine::Json& row) {
        const NpcSpwanVo spawn = spawnOf(row);
        // The prototype id alone tells the two kinds of row apart: 100000 is an NPC, 99999 an
        // exit.
        if (spawn.protoid >= kFirstNpcProtoId) {
            // emplace keeps the first row of a repeated id. Only a successful insert is added to
            // the order list, so that list names each dictionary key once.
            if (npcs[spawn.sceneid].emplace(spawn.protoid, spawn).second) {
                _npcSpwanOrder[spawn.sceneid].push_back(spawn.protoid);
            } else {
                engine::Log::error(
                    "存在相同的npc_spwan_cfg配置 sceneid:" + std::to_string(spawn.sceneid) +
                    " protoid" + std::to_string(spawn.protoid));
            }
            // Ends this row only; eachRow goes on with the next.
            return;
        }
        // In an exit row protoid is the scene the exit leads to.
        const ExitSpwanVo exit{spawn.sceneid,
                               spawn.protoid,
                               spawn.px,
                               spawn.py,
                               spawn.dir,
                               floatAt(row, "targetX"),
                               floatAt(row, "targetY"),
                               JsonUtil::getString(&row, "name")};
        // Two exits from one scene to the same target cannot both be held: the first stays and the
        // second is logged.
        if (exits[spawn.sceneid].emplace(spawn.protoid, exit).second) {
            _exitSpwanOrder[spawn.sceneid].push_back(spawn.protoid);
        } else {
            engine::Log::error("存在相同跳转点:protoid:" + std::to_string(spawn.protoid) +
                               " sceneid:" + std::to_string(spawn.sceneid));
        }
    });
}

QOR_ConfigParser::PointDic& QOR_ConfigParser::GetPointDic() {
    if (pointDic) return *pointDic;
    PointDic& index = pointDic.emplace();
    eachRow(tableOf("point_cfg"), true, [&](const engine::Json& row) {
        std::optional<std::string> group = JsonUtil::getString(&row, "group");
        // A point without a group cannot be found by one.
        if (!group) return;
        QOR_PointVo point{intAt(row, "id"),  intAt(row, "px"),      intAt(row, "py"),
                          intAt(row, "dir"), intAt(row, "sceneid"), *group};
        // Both levels are created on demand. Points of groups A, B, A leave the groups in the
        // order A, B, with both A points under A.
        index[*group][point.sceneid].push_back(std::move(point));
    });
    return index;
}

const QOR_ConfigParser::MonsterDic& QOR_ConfigParser::GetMonsterDic() {
    if (_monsterDic) return *_monsterDic;
    MonsterDic& index = _monsterDic.emplace();
    eachRow(tableOf("monster_cfg"), false, [&](const engine::Json& row) {
        const std::int32_t kind = intAt(row, "monster_type");
        // Other kinds are dropped here, so GetMonsterVo gives null for any kind but kCollectKind.
        if (kind != kCollectKind) return;
        QOR_MonsterVO monster{intAt(row, "id"), JsonUtil::getString(&row, "name"), kind,
                              intAt(row, "jid")};
        // The key is the row's id field, not its key in the table, so two rows can carry the same
        // one; that stops the build with an exception.
        if (!index[kind].emplace(monster.id, monster).second) {
            throw std::invalid_argument("monster_cfg: collectable monster " +
                                        std::to_string(monster.id) + " listed twice");
        }
    });
    return index;
}

const QOR_MonsterVO* QOR_ConfigParser::GetMonsterVo(std::int32_t kind, std::int32_t id) {
    const MonsterDic& index = GetMonsterDic();
    const auto ofKind = index.find(kind);
    if (ofKind == index.end()) return nullptr;
    const auto found = ofKind->second.find(id);
    return found == ofKind->second.end() ? nullptr : &found->second;
}

const QOR_ConfigParser::SkillLvDic& QOR_ConfigParser::GetSkillLvDic() {
    if (_skillLvDic) return *_skillLvDic;
    SkillLvDic& index = _skillLvDic.emplace();
    const Tree table = tableOf("skill_level_cfg");
    eachRow(table, false, [&](const engine::Json& row) {
        // The pointer aims at the row but shares ownership of the whole table, so a row stays
        // valid while anyone holds it. When skill and level repeat, emplace keeps the first row.
        index[intAt(row, "skillId")].emplace(intAt(row, "level"), Tree(table, &row));
    });
    return index;
}

const QOR_ConfigParser::EmojDic* QOR_ConfigParser::GetEmojParse() {
    if (emojDic) return &*emojDic;
    const Tree table = tableOf("emoj");
    // Tested before emplace, since a filled optional would end the retries.
    if (!table || !table->is_object()) return nullptr;
    EmojDic& index = emojDic.emplace();
    eachRow(table, false, [&](const engine::Json& row) {
        std::optional<std::string> def = JsonUtil::getString(&row, "Def");
        // An emoji without a sprite name cannot be found by one.
        if (!def) return;
        QOR_EmojVo emoj(intAt(row, "Id"), intAt(row, "Type"), intAt(row, "Count"),
                        intAt(row, "Time"), *def);
        // The key and the emoji each took a copy of the name, so def is still intact for the
        // message.
        if (!index.emplace(*def, std::move(emoj)).second) {
            throw std::invalid_argument("emoj: sprite " + *def + " listed twice");
        }
    });
    return &index;
}
