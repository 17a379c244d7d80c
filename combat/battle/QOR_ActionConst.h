/*
 * Plain integer codes in several groups that share one class scope. The groups reuse the same
 * numbers, so a value means something only together with its group: 2 is ATTACK, RIGHT_UP,
 * CAN_JUMP, STATE_FIGHT and STATE_RIDE.
 */
#pragma once

#include <cstdint>

// Action numbers, directions, the permission bits of the action slots and the slots themselves.
class QOR_ActionConst {
  public:
    static constexpr std::int32_t STAND = 0;
    static constexpr std::int32_t WALK = 1;
    static constexpr std::int32_t ATTACK = 2;
    static constexpr std::int32_t INJURY = 3;
    static constexpr std::int32_t DEATH = 4;
    static constexpr std::int32_t JUMP = 5;
    static constexpr std::int32_t RUSH = 6;
    static constexpr std::int32_t SIT = 8;
    static constexpr std::int32_t JUMP2 = 25;
    // Same number as STAND, so a test on the value alone cannot tell them apart.
    static constexpr std::int32_t COLLECT = 0;

    // The eight directions after CUR run clockwise from UP, so opposite ones differ by 4, as
    // RIGHT_UP 2 and LEFT_DOWN 6.
    static constexpr std::int32_t CUR = 0;
    static constexpr std::int32_t UP = 1;
    static constexpr std::int32_t RIGHT_UP = 2;
    static constexpr std::int32_t RIGHT = 3;
    static constexpr std::int32_t RIGHT_DOWN = 4;
    static constexpr std::int32_t DOWN = 5;
    static constexpr std::int32_t LEFT_DOWN = 6;
    static constexpr std::int32_t LEFT = 7;
    static constexpr std::int32_t LEFT_UP = 8;

    // Consecutive numbers, not masks: CAN_FIGHT is 3, which equals CAN_MOVE | CAN_JUMP.
    static constexpr std::int32_t CAN_MOVE = 1;
    static constexpr std::int32_t CAN_JUMP = 2;
    static constexpr std::int32_t CAN_FIGHT = 3;
    static constexpr std::int32_t CAN_RUSH = 4;
    static constexpr std::int32_t CAN_ACTION_CHANGE = 5;
    static constexpr std::int32_t CAN_JOY_MOVE = 6;

    static constexpr std::int32_t STATE_MOVE = 0;
    static constexpr std::int32_t STATE_JUMP = 1;
    static constexpr std::int32_t STATE_FIGHT = 2;
    static constexpr std::int32_t STATE_RUSH = 3;
    static constexpr std::int32_t STATE_JOY_MOVE = 4;
    static constexpr std::int32_t STATE_COLLECT = 5;
    static constexpr std::int32_t STATE_PRACTIVE = 6;
    // Counts STATE_MOVE to STATE_PRACTIVE, 0 to 6; extending that run means raising it.
    static constexpr std::int32_t STATE_LEN = 7;
    static constexpr std::int32_t STATE_NORMAL = 0;
    static constexpr std::int32_t STATE_RIDE = 2;
    static constexpr std::int32_t STATE_FLY = 3;
};
