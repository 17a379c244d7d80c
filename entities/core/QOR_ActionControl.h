#pragma once

#include <array>
#include <cstdint>

#include "entities/core/QOR_ActionState.h"

class AnimalPlayer;

// What an action asks permission for; also the permission bits of a slot.
enum class ActionStateType : std::int32_t {
    eNone = 0,
    eMove = 1,
    eJump = 2,
    eFight = 3,
    eRush = 4,
    eChangeAction = 5,
    eJoyMove = 6,
    eMax = 7,
};

// The seven action slots by index, with the meaning the entities give them; the same numbers
// as ActionStateType, whose names the slots do not share.
enum class ActionSlot : std::int32_t {
    STATE_MOVE = 0,
    STATE_JUMP = 1,
    STATE_FIGHT = 2,
    STATE_RUSH = 3,
    STATE_JOY_MOVE = 4,
    STATE_COLLECT = 5,
    STATE_PRACTIVE = 6,
};

// A living entity's seven action slots: whether each runs, until when it counts, and which
// actions it allows meanwhile.
class QOR_ActionControl {
  public:
    static constexpr std::int32_t kSlotCount = 7;
    // Bits 1, 2, 3, 4 and 6: every permission but changing the action.
    static constexpr std::int32_t kInitialSlotValue = 94;

    explicit QOR_ActionControl(AnimalPlayer& owner);

    // liftTime -1: the slot counts until disabled; else for that many seconds of game time.
    void setActionState(ActionSlot slot, bool canMove, bool canFight, bool canRush, bool canJump,
                        bool canChangeAction, bool canJoyMove, float liftTime);
    void disableActionState(ActionSlot slot);
    // Running until disabled, whatever its time.
    bool isDoingAction(ActionSlot slot) const;
    bool getCanDoAction(ActionStateType action) const;

    const QOR_ActionState& state(ActionSlot slot) const {
        return states[static_cast<std::size_t>(slot)];
    }

    bool isWork = true;
    AnimalPlayer& owner;
    std::array<QOR_ActionState, kSlotCount> states;
};
