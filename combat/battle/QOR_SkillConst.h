#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

// Skill shapes, types and ids, and the skill lists by gender and type built from "skill_cfg".
// Main thread only.
class QOR_SkillConst {
  public:
    using SkillIds = std::vector<std::int32_t>;

    static constexpr std::int32_t AT_TARGET = 0;
    static constexpr std::int32_t AT_TARGET_CIRCULAR = 1;
    static constexpr std::int32_t AT_SELF_CIRCULAR = 2;
    static constexpr std::int32_t AT_FAN = 3;
    static constexpr std::int32_t AT_RECTANGLE = 4;
    static constexpr std::int32_t AT_TARGET_SELF_MASTER = 5;
    static constexpr std::int32_t AT_TARGET_SELF = 6;
    static constexpr std::int32_t AT_TARGET_RECT = 13;
    static constexpr std::int32_t AT_TARGET_POINT_CIRCULAR = 15;
    static constexpr std::int32_t AT_LINE = 16;

    static constexpr std::int32_t SKILL_TYPE_CAREER = 1;
    static constexpr std::int32_t SKILL_TYPE_ANGRY = 2;
    static constexpr std::int32_t SKILL_TYPE_STATE = 3;
    static constexpr std::int32_t SKILL_TYPE_PASSIVE = 4;
    static constexpr std::int32_t SKILL_TYPE_BASE = 5;
    static constexpr std::int32_t SKILL_TYPE_LUOMO1 = 101;
    static constexpr std::int32_t SKILL_TYPE_LUOMO2 = 102;
    static constexpr std::int32_t SKILL_TYPE_LUOMO3 = 103;

    static constexpr std::int32_t JUMP_SKILL = 400000001;
    static constexpr std::int32_t MAX_JUMP_COUNT = 2;
    static constexpr std::array<std::int32_t, 2> BATTLEFIELD_SKILLS{400150001, 400150002};

    // Ids of the rows of the type whose "job" is 0 or the gender, ascending. Gender 1 has a
    // cache of its own and every other gender shares one, so the first caller fixes the list.
    static const SkillIds& getSkillList(std::int32_t gender, std::int32_t type);
    static const SkillIds& getCareerSkills(std::int32_t gender) { return getSkillList(gender, 1); }
    static const SkillIds& getAngerSkills(std::int32_t gender) { return getSkillList(gender, 2); }
    static const SkillIds& getPassiveSkills(std::int32_t gender) { return getSkillList(gender, 4); }
    // Per state-skill list of common_cfg, its learned ids in list order, or its first id when
    // none is learned. The gender plays no part.
    static SkillIds getStateSkills(std::int32_t gender);
    static SkillIds& sort(SkillIds& list);

    // Forgets the caches (tests).
    static void reset();

  private:
    static inline std::unordered_map<std::int32_t, SkillIds> maleSkills;
    static inline std::unordered_map<std::int32_t, SkillIds> femaleSkills;
    static inline std::optional<SkillIds> ramaList1;
    static inline std::optional<SkillIds> ramaList2;
    static inline std::optional<SkillIds> ramaList3;
};
