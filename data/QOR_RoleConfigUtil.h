/*
 * Turns a system index and level, or an item id, into one typed value from the role tables. The
 * level getters name a field and hand it to levelInt, levelText, levelList or levelVector; the id
 * getters name a table as well and go through idText, idVector or follow. Text and list results
 * can be empty, so callers must test them before use, while the vector getters pass along a
 * fallback. The members are static, so the tables taken by InitRoleConfig and the public script
 * data are shared by the whole program.
 */
#pragma once

#include <array>
#include <map>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/QOR_ParamStruct.h"
#include "engine/codec/JsonReader.h"
#include "engine/core/Vector3.h"

// Typed lookups over the role growth and appearance tables, read from the table store on each
// call; only the wing, weapon and mount tables are taken once. A system index is 0 to 11.
// Main thread only.
class QOR_RoleConfigUtil {
  public:
    using Text = std::optional<std::string>;
    using List = std::shared_ptr<const engine::Json>;
    // "learLv" and "skillId".
    using SkillEntry = std::unordered_map<std::string, std::int32_t>;

    // Column names by item kind: all four kinds share "id" for the row and "jid" for the model
    // key. The one-line getters below spell out their own field names, such as "model_name", so
    // changing a constant here leaves them as they are.
    static constexpr std::string_view ROLE_WING_ID_KEY = "id";
    static constexpr std::string_view ROLE_WEAPON_ID_KEY = "id";
    static constexpr std::string_view ROLE_MOUNTS_ID_KEY = "id";
    static constexpr std::string_view ROLE_PET_ID_KEY = "id";
    static constexpr std::string_view ROLE_WING_MODEL_NAME_KEY = "jid";
    static constexpr std::string_view ROLE_WEAPON_MODEL_NAME_KEY = "jid";
    static constexpr std::string_view ROLE_MOUNTS_MODEL_NAME_KEY = "jid";
    static constexpr std::string_view ROLE_PET_MODEL_NAME_KEY = "jid";
    // One item id per system index.
    static constexpr std::array<std::int32_t, 11> ItmeId{0,         216120111, 216120511, 216120311,
                                                         216120211, 216120411, 216120611, 216120711,
                                                         216120811, 216120911, 216121011};

    static std::int32_t getAbItem(int system, int lv) {
        return levelInt(system, lv, "ability_item");
    }
    static std::int32_t getBaseEqu(int system, int lv, int pos);
    // Reads the field "clear" and returns the raw number; turning it into a yes or no is left to
    // the caller.
    static std::int32_t getPlessClear(int system, int lv) { return levelInt(system, lv, "clear"); }
    static std::int32_t getRewardItems(int system, int lv) {
        return levelInt(system, lv, "reward");
    }
    static std::int32_t getUpgradeItemNum(int system, int lv) {
        return levelInt(system, lv, "amount");
    }
    static std::vector<std::int32_t> getUpgradeItems(int system, int lv);
    // The list is shared and read-only: the caller's copy of the pointer keeps it alive, and a
    // null pointer has to be ruled out before it is dereferenced. The UI variant below differs
    // only in the field it names, "effects_ui".
    static List getEffects(int system, int lv) { return levelList(system, lv, "effects"); }
    static List getUIEffects(int system, int lv) { return levelList(system, lv, "effects_ui"); }
    static Text getModel(int system, int lv, int gender);
    // There is no gender parameter, unlike in getModel: the second model reads the single field
    // "model2", so both genders get the same text.
    static Text getModel2(int system, int lv) { return levelText(system, lv, "model2"); }
    static Text getModelName(int system, int lv, int gender);
    static Text getModelName2(int system, int lv) { return levelText(system, lv, "model_name2"); }
    static Text getNameImgPath(int system, int lv) { return levelText(system, lv, "name_pic"); }
    static Text getMountPoint(int system, int lv, int gender);
    static engine::Vector3 getModelPos(int system, int lv) {
        return levelVector(system, lv, "pos", zero());
    }
    static engine::Vector3 getModelRot(int system, int lv) {
        return levelVector(system, lv, "rot", zero());
    }
    // Scale falls back to one while position and rotation fall back to zero, because a zero scale
    // would shrink the model to a point. Keep this pairing when adding a vector getter.
    static engine::Vector3 getModelSca(int system, int lv) {
        return levelVector(system, lv, "sca", one());
    }
    static engine::Vector3 getMountPos(int system, int lv) {
        return levelVector(system, lv, "mount_pos", zero());
    }
    static engine::Vector3 getMountRot(int system, int lv) {
        return levelVector(system, lv, "mount_rot", zero());
    }
    static engine::Vector3 getMountSca(int system, int lv) {
        return levelVector(system, lv, "mount_sca", one());
    }
    static engine::Vector3 getUpdateModelPos(int system, int lv) {
        return levelVector(system, lv, "update_pos", zero());
    }
    static engine::Vector3 getUpdateModelRot(int system, int lv) {
        return levelVector(system, lv, "update_rot", zero());
    }
    static engine::Vector3 getUpdateModelSca(int system, int lv) {
        return levelVector(system, lv, "update_sca", one());
    }

    // The red-dot hint of a growth system; the screens keep their own, so nothing is done.
    static void RoleRedDot(int, bool) {}
    // Public data kept for the scripts; no lookup here reads it.
    static inline std::map<std::int32_t, std::int32_t> maxLvDic;
    // Public and writable from anywhere; RoleRedDot above has an empty body, so calling it changes
    // neither this map nor IsRedDot.
    static inline std::map<std::int32_t, std::vector<std::int32_t>> redDotDic;
    static inline bool IsRedDot = false;

    static Text getShenJianModelName(int id) {
        return idText("role_shenjian_cfg", id, "model_name");
    }
    static Text getLingBaoModelName(int id) { return idText("role_lingbao_cfg", id, "model_name"); }
    static Text getLingShouModelName(int id) { return idText("role_pet_cfg", id, "model_name"); }
    // The field differs by table: swordsmen_cfg and xianwa_cfg are read under "model_id",
    // flying_sword_cfg under "model", and the other one-line name getters that take an id use
    // "model_name".
    static Text getHeroModelName(int id) { return idText("swordsmen_cfg", id, "model_id"); }
    static Text getXianWaModelName(int id) { return idText("xianwa_cfg", id, "model_id"); }
    // The unnamed second argument is ignored, so geRideModelName(5, 1) and geRideModelName(5, 2)
    // look up the same row and field. geWeaponModelName differs in that it names its gender
    // parameter.
    static Text geRideModelName(int id, int) { return idText("role_mounts_cfg", id, "model_name"); }
    static Text geRideModelName2(int id, int) { return idText("flying_sword_cfg", id, "model"); }
    static Text geRideMountPoint(int id) { return idText("role_mounts_cfg", id, "mountPoint"); }
    static Text geRideMountPoint2(int id) { return geRideMountPoint(id); }
    static Text getSeatModelname(int id) { return idText("role_heroseat_cfg", id, "model_name"); }
    static Text geWingModelName(int id, int) { return idText("role_wing_cfg", id, "model_name"); }
    static Text getBeiShiModelName(int id, int) {
        return idText("role_beishi_cfg", id, "model_name");
    }
    static Text getFeiPanModelName(int id, int) {
        return idText("role_feipan_cfg", id, "model_name");
    }
    static Text getFeiPanPoint(int id) { return idText("role_feipan_cfg", id, "mountPoint"); }
    static Text geWeaponModelName(int id, int gender);
    static Text geWeaponMountPoint(int id, int gender);
    static engine::Vector3 getShenJianModelSca(int id) {
        return idVector("role_shenjian_cfg", id, "mount_sca", one());
    }
    static engine::Vector3 getLingBaoModelSca(int id) {
        return idVector("role_lingbao_cfg", id, "mount_sca", one());
    }
    static engine::Vector3 geWeaponMountPos(int id) {
        return idVector("role_weapon_cfg", id, "mount_pos", zero());
    }
    static engine::Vector3 geWeaponMountRot(int id) {
        return idVector("role_weapon_cfg", id, "mount_rot", zero());
    }
    static engine::Vector3 geWeaponMountSca(int id) {
        return idVector("role_weapon_cfg", id, "mount_sca", one());
    }
    // {range, height}.
    static std::array<float, 2> getShenJianModelFollow(int id) {
        return follow("role_shenjian_cfg", id);
    }
    static std::array<float, 2> getLingBaoModelFollow(int id) {
        return follow("role_lingbao_cfg", id);
    }

    // The model key of an item that may be a wing, a weapon or a mount.
    static Text getModelNameEx(int id);
    // The skills of a system with the level each is learned at, by level.
    static std::vector<SkillEntry> getSkillList(int system);
    // Takes a non-const reference, so a temporary cannot be passed; bind the result of
    // getSkillList to a variable first.
    static std::vector<SkillEntry>& sort(std::vector<SkillEntry>& list);
    // All twelve attribute deltas from lv to targetLv, zeros included.
    static std::vector<QOR_ParamStruct> compareParam(int system, int lv, int targetLv);
    // The non-zero attributes of a "role_up_zq" row.
    static std::vector<QOR_ParamStruct> getPerParamList(const std::string& id);
    // Same lookup as getPerParamList, so an id passed here must also be that of a "role_up_zq"
    // row.
    static std::vector<QOR_ParamStruct> getAbParamList(const std::string& id) {
        return getPerParamList(id);
    }
    static std::int32_t getPerGrow(const std::string& id);
    // Returned as 64 bits, unlike the 32-bit numbers of the other getters; storing it in a 32-bit
    // int would lose values above 2147483647.
    static std::int64_t getUpgradeExp(int lv);
    // Takes the wing, weapon and mount tables as they are now.
    static void InitRoleConfig();

    // Forgets the taken tables (tests).
    static void reset();

  private:
    // Usable by the getters above although declared later, since member function bodies inside a
    // class are compiled as if placed after it.
    static constexpr engine::Vector3 zero() { return {0, 0, 0}; }
    static constexpr engine::Vector3 one() { return {1, 1, 1}; }

    // A level lookup splits in two: the table depends on the system alone and the path on level
    // and field, so one field name can serve different systems.
    static std::shared_ptr<const engine::Json> levelTable(int system);
    static std::string levelPath(int lv, std::string_view field);
    static std::int32_t levelInt(int system, int lv, std::string_view field);
    static Text levelText(int system, int lv, std::string_view field);
    static List levelList(int system, int lv, std::string_view field);
    static engine::Vector3 levelVector(int system, int lv, std::string_view field,
                                       engine::Vector3 fallback);
    static Text idText(const char* table, int id, std::string_view field);
    static engine::Vector3 idVector(const char* table, int id, std::string_view field,
                                    engine::Vector3 fallback);
    static std::array<float, 2> follow(const char* table, int id);
};
