/*
 * Offers the table's values through named getters that fix the path and the unit. Plain integers
 * go straight to getValue, which caches by path; fractions are scaled from such cached integers,
 * and colours have slots of their own. The craft and rama lists bypass the caches and are copied
 * out of the table on each call.
 */
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/codec/JsonReader.h"
#include "engine/core/Color32.h"

// The global tuning values of "common_cfg" by name, in the units their users want. Every
// accessor but the lists and the sound lengths caches what it read for the whole run, also a
// value read while the table was still missing. Main thread only.
class CommonConfig {
  public:
    // Takes the whole path, ".value" included, and shares its cache with the fixed getters below.
    static std::int32_t getValue(std::string_view path);
    // Takes the bare name and appends ".value" itself, so "max_vip" here reads the same entry as
    // getValue("max_vip.value"), though each keeps its own cached copy.
    static std::int32_t getInt(const std::string& name);
    // Reads the entry's "strValue" member, not "value"; an empty optional stands for no text.
    static std::optional<std::string> getString(const std::string& name);
    // The list, or null when absent or not a list.
    static std::shared_ptr<const engine::Json> getArray(const std::string& name);

    static std::int32_t getBaseSpeed() { return getValue("base_speed.value"); }
    static std::int32_t getBattleFieldActid() { return getValue("battle_field.value"); }
    static std::int32_t getCollectTime() { return getValue("collect_time.value"); }
    static std::int32_t getDeadTime() { return getValue("dead_time.value"); }
    static std::int32_t getDownLoadReweard() { return getValue("down_load_reward.value"); }
    static std::int32_t getHookTime() { return getValue("hook_time.value"); }
    static std::int32_t getMaxAngry() { return getValue("max_angry_value.value"); }
    static std::int32_t getMaxCasting() { return getValue("max_equip_casting.value"); }
    static std::int32_t getMaxChatVoice() { return getValue("chat_voice_len.value"); }
    static std::int32_t getMinChatVoice() { return getValue("chat_voice_short.value"); }
    static std::int32_t getMaxJump() { return getValue("max_jump_value.value"); }
    static std::int32_t getMaxStrenge() { return getValue("max_equip_strengthen.value"); }
    static std::int32_t getMaxVip() { return getValue("max_vip.value"); }
    static std::int32_t getPlayerCloseBtnLv() {
        return getValue("player_panel_close_btn_lv.value");
    }
    static std::int32_t getPlayerVolume() { return getValue("role_volume.value"); }
    static std::int32_t getReliveItem() { return getValue("relive_item.value"); }
    static std::int32_t getTipLv() { return getValue("tip_lv.value"); }
    static std::int32_t getTransferItem() { return getValue("transfer_item.value"); }
    static std::int32_t getTransferJumpDis() { return getValue("transfer_jump_dis.value"); }
    static std::int32_t getTransferMinDis() { return getValue("transfer_min_dis.value"); }

    // These four are stored as whole hundredths: 150 in the table comes out as 1.5.
    static float getFlyWordDis() { return hundredths("fly_word_dis.value"); }
    static float getCriFlyWordDis() { return hundredths("cri_fly_word_dis.value"); }
    static float getMapJumpAcc() { return hundredths("map_jump_acc.value"); }
    static float getMapJumpSpeed() { return hundredths("map_jump_speed.value"); }

    // These three are stored in thousandths and returned divided by 1000, so 500 gives 0.5.
    static float getFlashTime();
    static float getResidueShadowTime();
    static float getSkillCommonCdTime();

    // The list needs at least four elements, each from 0 to 255; further ones are ignored. An
    // element outside that range throws std::invalid_argument on the first call only.
    static engine::Color32 getFaQiHurtColor();
    static engine::Color32 getMyHurtColor();
    static engine::Color32 getPetHurtColor();
    // Four fractions of 255 in list order, or four zeros when the list is missing or short.
    static std::array<float, 4> getResidueShadowColor();

    // Each call to one of these list getters makes a fresh copy, so keep the pointer while looping
    // instead of calling again for each element. Null means the list is absent or is not an array.
    static std::shared_ptr<const engine::Json> getCraftAttPos() { return listAt("craft_att_pos"); }
    static std::shared_ptr<const engine::Json> getCraftDefPos() { return listAt("craft_def_pos"); }
    static std::shared_ptr<const engine::Json> getRamaSkillList1() {
        return listAt("rama_skills1");
    }
    static std::shared_ptr<const engine::Json> getRamaSkillList2() {
        return listAt("rama_skills2");
    }
    static std::shared_ptr<const engine::Json> getRamaSkillList3() {
        return listAt("rama_skills3");
    }

    static std::int32_t getSountLength(std::int32_t type);
    // Fixed at 15; no table entry changes it.
    static std::int32_t getHeartBeatInterval() { return 15; }
    // Gives 0 for every argument.
    static std::int32_t getOfflineExpVip(std::int32_t) { return 0; }

    // Forgets every cached value (tests).
    static void reset();

  private:
    // The cache holds the integer, not the product, so the scaling is done on each call.
    static float hundredths(std::string_view path) {
        return static_cast<float>(getValue(path)) * 0.01f;
    }
    // The list at name + ".arr", read on every call.
    static std::shared_ptr<const engine::Json> listAt(std::string_view name);
};
