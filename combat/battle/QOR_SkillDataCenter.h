#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "combat/battle/QOR_SkillListVO.h"

// The hero's learned skills in the order they were learned, and the start of the common
// cooldown. Main thread only.
class QOR_SkillDataCenter {
  public:
    static QOR_SkillDataCenter& instance();
    // A fresh instance (tests).
    static void reset();

    // Game time of the hero's last career-skill use; negative before the first.
    float lastSkillTime = -1;

    bool isSkilllearn(std::int32_t id) const { return skillData.contains(id); }
    // Null when not learned.
    QOR_SkillListVO* getSkillData(std::int32_t id) const;
    // The same entry, shared with whoever keeps it past a relearn; null when not learned.
    std::shared_ptr<QOR_SkillListVO> getSkillEntry(std::int32_t id) const;
    // A learned id takes only the level and the use count of data; a new id keeps data. Either
    // way the automatic battle rebuilds its skill order.
    void UpdateSkillData(std::int32_t skillID, std::shared_ptr<QOR_SkillListVO> data);
    // The learned career skills in learning order; empty when there are none.
    std::vector<std::int32_t> getCareerSkill() const;
    std::vector<std::int32_t> getMySkill() const { return order; }
    void refreshRedDot(std::int32_t, std::int32_t) {}
    void Reset();

  private:
    std::unordered_map<std::int32_t, std::shared_ptr<QOR_SkillListVO>> skillData;
    std::vector<std::int32_t> order;
};
