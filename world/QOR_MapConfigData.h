#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/codec/JsonReader.h"
#include "engine/core/Vector2.h"
#include "world/AreaStruct.h"

// The cached view of one row of "scenes_cfg": one record per scene, made on first request and
// kept for the run. Each field is read from the row once; later reads answer from the record,
// also for fields the row lacks. The scene's jump points come from "jumppoint_cfg" under the
// scene's map identifier. Main thread only.
class QOR_MapConfigData {
  public:
    using Tree = std::shared_ptr<const engine::Json>;

    static QOR_MapConfigData& getMapConfig(std::int32_t id);
    // Forgets every record (tests).
    static void reset();

    // The map file and jump point key: the row's "src_id", or the scene itself when 0 or absent.
    std::int32_t src_id();
    std::int32_t getIntValue(const std::string& str);
    const std::optional<std::string>& getStringValue(const std::string& str);

    std::int32_t copy_type() { return getIntValue("copy_type"); }
    std::int32_t delayHook() { return getIntValue("delayHook"); }
    std::int32_t hideflag() { return getIntValue("hideflag"); }
    std::int32_t neverFlyShoe() { return getIntValue("neverFlyShoe"); }
    std::int32_t neverSameJump() { return getIntValue("neverSameJump"); }
    std::int32_t no_auto_task() { return getIntValue("no_auto_task"); }
    std::int32_t no_loading() { return getIntValue("no_loading"); }
    std::int32_t no_revive() { return getIntValue("no_revive"); }
    const std::optional<std::string>& music() { return getStringValue("music"); }
    const std::optional<std::string>& name() { return getStringValue("name"); }

    // Values of the row as they are, null when absent.
    const engine::Json* exits() const { return rawValue("exits"); }
    const engine::Json* jump() const;
    const engine::Json* skybg() const { return rawValue("skybg"); }
    const engine::Json* movebg() const { return rawValue("movebg"); }
    // Null unless the value is a list.
    const engine::Json* pkState() const { return listValue("pkState"); }
    const engine::Json* scence_sound() const { return listValue("scence_sound"); }

    // A single identifier without any ";" is not a path: empty.
    const std::vector<std::uint32_t>& ai_path();
    // One of the monster's spawn points in this scene, chosen once for the run; (-1, -1) when
    // it has none.
    engine::Vector2 findMonsterBornPoint(const std::string& monsterId);
    // Strictly inside one of the scene's safe circles.
    bool isSafeArea(std::int32_t posX, std::int32_t posY);

  private:
    explicit QOR_MapConfigData(std::int32_t id);

    const engine::Json* rawValue(const char* field) const;
    const engine::Json* listValue(const char* field) const;
    void buildAreas();

    static std::unordered_map<std::int32_t, std::unique_ptr<QOR_MapConfigData>> dic;

    // Keep the rows borrowed from the store alive.
    Tree scenes_;
    Tree jumpTable_;
    const engine::Json* _config = nullptr;
    // The store's trees are shared and read-only, so the jump value taken from "jumppoint_cfg"
    // is kept beside the row rather than written into it.
    bool jumpMerged_ = false;
    const engine::Json* mergedJump_ = nullptr;
    std::optional<std::vector<AreaStruct>> areaList;
    std::unordered_map<std::string, std::int32_t> intDic;
    std::int32_t mapId = 0;
    std::unordered_map<std::string, engine::Vector2> monsterDic;
    std::unordered_map<std::string, std::optional<std::string>> stringDic;
    std::optional<std::vector<std::uint32_t>> aiPathList;
    std::string where_;
};
