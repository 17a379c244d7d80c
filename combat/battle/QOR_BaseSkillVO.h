#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "combat/battle/QOR_SkillConst.h"
#include "engine/codec/JsonReader.h"
#include "resources/NameHash.h"

// The read-only record of one skill: its "skill_cfg" row, its level details and its cooldown
// from "skill_level_cfg". Values are read on first use and kept; the comma lists of a combo are
// split once. Records are cached by id for the run. Main thread only.
class QOR_BaseSkillVO {
  public:
    using Tree = std::shared_ptr<const engine::Json>;
    // The level details of one skill: the row's "detail" list (dt 0) or the table "skill" + id,
    // keyed by level text (dt 1).
    struct DetailEntry {
        std::int32_t dt = 0;
        Tree config;
    };

    static inline std::unordered_map<std::int32_t, std::shared_ptr<QOR_BaseSkillVO>> dic;
    static inline std::unordered_map<std::int32_t, DetailEntry> configDic;
    static constexpr std::array<std::string_view, 7> strs1{
        "0.reMark", "1.reMark", "2.reMark", "3.reMark", "4.reMark", "5.reMark", "6.reMark"};
    static constexpr std::array<std::string_view, 7> strs2{"0", "1", "2", "3", "4", "5", "6"};

    static const std::shared_ptr<QOR_BaseSkillVO>& getBaseSkill(std::int32_t id);
    // Forgets every record and detail entry (tests).
    static void reset();

    explicit QOR_BaseSkillVO(std::int32_t id);

    std::int32_t kid() const { return _kid; }
    std::int32_t detailType() const { return _detailType; }

    std::int32_t aoeType() { return getIntValue("aoeType"); }
    // "distance" is in map pixels.
    float attackDis() { return getFloatValue("distance") * 0.01f; }
    std::int32_t can_move() { return getIntValue("can_move"); }
    std::optional<std::string> fly_word() { return getStringValue("fly_word"); }
    std::int32_t skill_type() { return getIntValue("skill_type"); }
    bool isBaseSkill() { return skill_type() == QOR_SkillConst::SKILL_TYPE_BASE; }
    std::optional<std::string> name() { return getStringValue("name"); }
    std::int32_t object_from_server() { return getIntValue("object_from_server"); }
    std::int32_t object_num() { return getIntValue("object"); }
    std::int32_t pos() { return getIntValue("pos"); }
    // Already in world units; 0 falls back to the attack distance.
    float radius();
    std::optional<std::string> skill_icon() { return getStringValue("skill_icon"); }
    std::optional<std::string> word_atlas() { return getStringValue("word_atlas"); }
    std::optional<std::string> word_name() { return getStringValue("word_name"); }
    // In map cells; 0 without a range of two values.
    std::int32_t minRushRange() { return rushRange(0); }
    std::int32_t maxRushRange() { return rushRange(1); }
    std::int32_t max_step() { return static_cast<std::int32_t>(actionList().size()); }
    std::int32_t jumpAcc() { return actionEffectHundredths(0); }
    std::int32_t jumpSpeed() { return actionEffectHundredths(1); }

    // Any value of the row, cached per key; 0, 0.0 or null when absent.
    std::int32_t getIntValue(std::string_view key);
    float getFloatValue(std::string_view key);
    std::optional<std::string> getStringValue(std::string_view key);

    // Per combo step, the first being 1.
    std::int32_t getAction(std::int32_t step);
    float getActionTime(std::int32_t step);
    // Null without "actionEffect", empty past its end.
    std::optional<std::string> getActionEffect(std::int32_t step);
    float getShakeDelay(std::int32_t step) {
        return stepOf(shakeList(shake_delay, "shake_delay"), step, 0.0f);
    }
    float getShakeTime(std::int32_t step) {
        return stepOf(shakeList(shake_time, "shake_time"), step, 0.0f);
    }
    float getShakeGapPos(std::int32_t step) {
        return stepOf(shakeList(shake_gapPos, "shake_gapPos"), step, 0.0f);
    }
    // Null without "sounds"; the step's item as a list of one, empty past the end.
    const std::vector<std::string>* getSoundList(std::int32_t step);
    std::optional<std::string> getEveryEffect(std::int32_t step) {
        return stepEffect("everyEffect", step);
    }
    std::optional<std::string> getEveryHurtEffect(std::int32_t step) {
        return stepEffect("everyHurtEffect", step);
    }
    std::optional<std::string> getInjuryEffect(std::int32_t step) {
        return stepEffect("injuryEffect", step);
    }
    std::optional<std::string> getTargetEffect(std::int32_t step) {
        return stepEffect("targetEffect", step);
    }

    // Milliseconds at the hero's learned level; 0 when not learned or without a level row.
    std::int32_t cool();

    // Levels start at 1. The detail as a map, or null.
    const engine::Json* getLevelDetail(std::int32_t lv);
    std::int32_t getAddFight(std::int32_t lv);
    // The "upgrade_goods" list, or null.
    const engine::Json* getUpgadeItem(std::int32_t lv);
    std::int32_t getTimes(std::int32_t lv);
    // Passive skills list one detail more than they have levels.
    std::int32_t maxLv();
    // The "des" template with the level's parameters, in the description colour.
    std::string getDes(std::int32_t lv);

  private:
    // Loads the row and the level details of the id.
    void kid(std::int32_t id);
    template <typename T>
    static T stepOf(const std::vector<T>& list, std::int32_t step, T pastEnd);

    std::int32_t rushRange(std::size_t index);
    std::int32_t actionEffectHundredths(std::size_t index);
    const std::vector<std::int32_t>& actionList();
    const std::vector<float>& shakeList(std::optional<std::vector<float>>& list,
                                        std::string_view key);
    // A comma list of texts; hasKey tells an absent key from an empty list.
    struct TextItems {
        bool hasKey = false;
        std::vector<std::string> items;
    };
    const TextItems& textList(std::optional<TextItems>& list, std::string_view key);
    template <typename T>
    std::vector<T> numberList(std::string_view key, bool emptyItemIsZero);
    std::optional<std::string> stepEffect(std::string_view key, std::int32_t step);
    // A cached int under a key of our own making.
    template <typename Compute>
    std::int32_t cachedInt(const std::string& key, Compute compute);
    // "skill_cfg <id>", for log lines.
    std::string where() const;

    Tree _config;
    Tree _detailConfig;
    std::int32_t _kid = 0;
    std::int32_t _detailType = 0;
    NameMap<float> floatDic;
    NameMap<std::int32_t> intDic;
    std::unordered_map<std::int32_t, std::vector<std::string>> sounds;
    NameMap<std::optional<std::string>> stringDic;
    std::optional<TextItems> actionEffect;
    std::optional<std::vector<std::int32_t>> actions;
    std::optional<std::vector<std::int32_t>> onrushRange;
    std::optional<std::vector<float>> shake_delay;
    std::optional<std::vector<float>> shake_time;
    std::optional<std::vector<float>> shake_gapPos;
    std::optional<std::vector<float>> action_time;
    std::optional<TextItems> soundItems;
};

template <typename T>
T QOR_BaseSkillVO::stepOf(const std::vector<T>& list, std::int32_t step, T pastEnd) {
    if (step < 1 || static_cast<std::size_t>(step) > list.size()) return pastEnd;
    return list[static_cast<std::size_t>(step - 1)];
}
