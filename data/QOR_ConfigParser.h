#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/ExitSpwanVo.h"
#include "data/NpcSpwanVo.h"
#include "data/QOR_EmojVo.h"
#include "data/QOR_MonsterVO.h"
#include "data/QOR_PointVo.h"
#include "engine/codec/JsonReader.h"
#include "engine/core/InsertionOrderedMap.h"

// Indexes of design tables by keys other than their row key, each built from its table on
// first use and kept for the run. Main thread only.
class QOR_ConfigParser {
  public:
    template <typename V>
    using ById = std::unordered_map<std::int32_t, V>;
    using MonsterSpawnDic = ById<ById<std::vector<NpcSpwanVo>>>;
    using NpcSpwanDic = ById<ById<NpcSpwanVo>>;
    using ExitSpwanDic = ById<ById<ExitSpwanVo>>;
    // Groups and their scenes in the order they entered the index: the editor writes them so.
    using PointDic = engine::InsertionOrderedMap<
        std::string, engine::InsertionOrderedMap<std::int32_t, std::vector<QOR_PointVo>>>;
    using MonsterDic = ById<ById<QOR_MonsterVO>>;
    // The rows share their table.
    using SkillLvDic = ById<ById<std::shared_ptr<const engine::Json>>>;
    using EmojDic = std::unordered_map<std::string, QOR_EmojVo>;

    static constexpr std::int32_t kFirstNpcProtoId = 100000;
    static constexpr std::int32_t kCollectKind = 5;

    static QOR_ConfigParser& getInstance();
    // Forgets every index (tests).
    static void reset();

    const MonsterSpawnDic& GetMonsterSpawnDic();
    // Null when the scene or the monster has no spawn point.
    const std::vector<NpcSpwanVo>* GetMonsterSpawnList(std::int32_t sceneId, std::int32_t protoId);
    const NpcSpwanDic& GetNpcSpwanDic();
    // The scene's NPC prototype ids in the spawn table's order; empty for a scene without any.
    const std::vector<std::int32_t>& GetNpcSpwanOrder(std::int32_t sceneId);
    const ExitSpwanDic& GetExitSpwanDic();
    // The scene's exit target scene ids in the spawn table's order.
    const std::vector<std::int32_t>& GetExitSpwanOrder(std::int32_t sceneId);
    void wrapNpcSpawnAndExitSpwan();
    // The point collector edits the index in place.
    PointDic& GetPointDic();
    const MonsterDic& GetMonsterDic();
    const QOR_MonsterVO* GetMonsterVo(std::int32_t kind, std::int32_t id);
    const SkillLvDic& GetSkillLvDic();
    // Null while "emoj" is missing or not a dictionary; tried again on the next call.
    const EmojDic* GetEmojParse();

  private:
    const std::vector<std::int32_t>& spawnOrder(const ById<std::vector<std::int32_t>>& orders,
                                                std::int32_t sceneId);

    std::optional<MonsterSpawnDic> _monsterSpawnDic;
    std::optional<NpcSpwanDic> _npcSpwanDic;
    ById<std::vector<std::int32_t>> _npcSpwanOrder;
    ById<std::vector<std::int32_t>> _exitSpwanOrder;
    std::optional<ExitSpwanDic> _exitSpwanDic;
    std::optional<PointDic> pointDic;
    std::optional<MonsterDic> _monsterDic;
    std::optional<SkillLvDic> _skillLvDic;
    std::optional<EmojDic> emojDic;
};
