#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/codec/JsonReader.h"

// One row of an item, scene, monster or NPC table by its identifier, and the inventory's fixed
// numbers. A row comes back sharing its table, so a patch that replaces the table later does
// not take it from the caller. Main thread only.
class PackConfig {
  public:
    using Row = std::shared_ptr<const engine::Json>;

    static constexpr std::int32_t ALL = 0;
    static constexpr std::int32_t EQUIPMENT = 1;
    static constexpr std::int32_t MATERIALS = 2;
    static constexpr std::int32_t POKEDEX = 3;
    static constexpr std::int32_t CELL_MAX_COUNTS = 999;
    static constexpr std::int32_t PACK_MAX_CAPACITY = 120;
    static constexpr std::string_view PACKCELLWAITCD = "PackCell";
    static constexpr std::array<std::string_view, 10> itemConfigs{
        "item0", "item1", "item2", "item3", "item4", "item5", "item6", "item7", "item8", "item9"};
    static constexpr std::array<std::string_view, 5> robotConfigs{"robot0", "robot1", "robot2",
                                                                  "robot3", "robot4"};

    enum class cellClickType : std::int32_t {
        PACK,
        AUCTION_SELL,
        AUCTION_BUY,
        MY_AUCTION,
        SHOP_BUY,
        SHOP_SELL,
        SHOP_BUYBACK,
        EQUIP_INFO,
        BODY_EQUIP,
        MALL,
        FACTION_SHOP,
        WRITE_MAIL,
        DEFAULT,
        CHAT_PACK,
        FACTION_PACK,
        BUYVIP,
        FASION_TYPE,
        MALL_COUPON,
        VIP_FASHION,
        DISCOUNT,
        ZHAOCAIJINBAO,
        TOPWAR,
        WAREHOUSE,
        PACK_IN_WAREHOUSE,
        INLAY,
        FACTION_SIEGE_BUY,
        TREASURE_STOCK,
        FACTION_WAREHOUSE,
        PACK_IN_FACTION_WAREHOUSE,
        PACK_IN_TRADE,
        TRADE,
        SKILL_IN_PET,
        MOUNT_EQUIP,
        TREASURE_HUNTER,
    };

    static Row getItemConfig(std::string_view id) { return rowOf("GoodsCfg", id); }
    static Row getItemConfig(std::int32_t id);
    static Row getSceneConfig(std::string_view id) { return rowOf("scenes_cfg", id); }
    static Row getSceneObjConfig(std::string_view id) { return rowOf("scene_obj_cfg", id); }
    static Row getAdvanceSkillConfig(std::string_view id) {
        return rowOf("advanced_skill_cfg", id);
    }
    static Row getGemConfig(std::string_view id) { return rowOf("GemCfg", id); }
    static Row getWuxiaConfig(std::string_view id) { return rowOf("swordsmen_cfg", id); }
    static Row getWorldBossActConfig(std::string_view id) {
        return rowOf("world_boss_act_cfg", id);
    }
    // The monster row, else the NPC row.
    static Row getThingConfig(std::string_view id);
    static Row getThingConfig(std::int32_t id);
    // The first row, in table order, whose "room_id" is the scene id.
    static Row GetWorldBossActCfgBySceneId(std::int32_t sceneId);

  private:
    // Nothing when the table is missing, not a dictionary or without the id; otherwise the row,
    // null when it is not a dictionary.
    static std::optional<Row> findRow(const std::string& table, std::string_view id);
    static Row rowOf(const std::string& table, std::string_view id);
};
