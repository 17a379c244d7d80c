/*
 * Plain integer constants in two independent sets, so the same number can occur in both: HP and
 * PK_STATE_ALL are both 1, and a bare value does not tell which set it belongs to.
 */
#pragma once

#include <cstdint>

// Named integer codes of fight values and PK modes.
class FightConst {
  public:
    // The codes up to LUOMO are not contiguous: 5 and 12 are skipped, so they cannot serve as
    // array indexes without gaps.
    static constexpr std::int32_t HP = 1;
    static constexpr std::int32_t MP = 2;
    static constexpr std::int32_t EXP = 3;
    static constexpr std::int32_t FIGHT_STATE = 4;
    static constexpr std::int32_t SPEED = 6;
    static constexpr std::int32_t PK_STATE = 7;
    static constexpr std::int32_t ANGRY = 8;
    static constexpr std::int32_t SKILLFUL = 9;
    static constexpr std::int32_t CAMP = 10;
    static constexpr std::int32_t JUMP = 11;
    static constexpr std::int32_t LUOMO = 13;
    static constexpr std::int32_t BASE_ATTACK_DIS = 5;
    static constexpr std::int32_t CAN_ATTACK_KILL_VALUE = 50;

    static constexpr std::int32_t PK_STATE_PEASE = 0;
    static constexpr std::int32_t PK_STATE_ALL = 1;
    static constexpr std::int32_t PK_STATE_TEAM = 2;
    static constexpr std::int32_t PK_STATE_FACTION = 3;
    static constexpr std::int32_t PK_STATE_GOODEVIL = 4;
    static constexpr std::int32_t PK_STATE_CAMP = 5;
};
