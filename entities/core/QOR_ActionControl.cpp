/*
 * Decides whether an entity may act now. Slots can only forbid: a slot that is running and not
 * expired blocks every action whose permission bit it lacks. Ahead of the slots, getCanDoAction
 * refuses a dead entity, and for the player's own role it also refuses while a map loads or when
 * the buffs deny moving or fighting.
 */
#include "entities/core/QOR_ActionControl.h"

#include "core/GlobalVar.h"
#include "engine/time/Time.h"
#include "entities/living/AnimalPlayer.h"
#include "entities/records/AnData.h"

namespace {

constexpr std::int32_t kRunningBit = 0;
constexpr std::int32_t kMovePermission = 1;
constexpr std::int32_t kFightPermission = 3;

}  // namespace

QOR_ActionControl::QOR_ActionControl(AnimalPlayer& owner) : owner(owner) {
    // 94 is 2 + 4 + 8 + 16 + 64, so bit 0 is clear and no slot starts out running.
    for (QOR_ActionState& slot : states) slot.value = kInitialSlotValue;
}

void QOR_ActionControl::setActionState(ActionSlot slot, bool canMove, bool canFight, bool canRush,
                                       bool canJump, bool canChangeAction, bool canJoyMove,
                                       float liftTime) {
    QOR_ActionState& state = states[static_cast<std::size_t>(slot)];
    state.endTime = liftTime == -1 ? -1 : static_cast<float>(engine::Time::time()) + liftTime;
    state.setState(kRunningBit, true);
    state.setState(static_cast<std::int32_t>(ActionStateType::eMove), canMove);
    state.setState(static_cast<std::int32_t>(ActionStateType::eFight), canFight);
    state.setState(static_cast<std::int32_t>(ActionStateType::eRush), canRush);
    state.setState(static_cast<std::int32_t>(ActionStateType::eJump), canJump);
    state.setState(static_cast<std::int32_t>(ActionStateType::eChangeAction), canChangeAction);
    state.setState(static_cast<std::int32_t>(ActionStateType::eJoyMove), canJoyMove);
}

void QOR_ActionControl::disableActionState(ActionSlot slot) {
    // Checked before the running bit is cleared, so the height is reset only when a jump was
    // really under way.
    if (slot == ActionSlot::STATE_JUMP && isDoingAction(slot)) owner.setHeightPos(0);
    states[static_cast<std::size_t>(slot)].setState(kRunningBit, false);
}

bool QOR_ActionControl::isDoingAction(ActionSlot slot) const {
    return state(slot).getState(kRunningBit);
}

bool QOR_ActionControl::getCanDoAction(ActionStateType action) const {
    auto* record = dynamic_cast<AnData*>(owner.data().get());
    if (owner.data() && owner.data()->isDead()) return false;
    if (owner.data() && owner.data()->roleId == GlobalVar::roleId) {
        if (GlobalVar::isMapLoading) return false;
        const bool fights = action == ActionStateType::eJump || action == ActionStateType::eFight;
        const bool moves = action == ActionStateType::eMove || action == ActionStateType::eJoyMove;
        // A jump needs the fight permission as well. Own data that is no AnData leaves record null
        // and counts as a refusal.
        if (fights && !(record && record->getBuffCanDo(kFightPermission))) return false;
        if (moves && !(record && record->getBuffCanDo(kMovePermission))) return false;
    }
    const double now = engine::Time::time();
    for (const QOR_ActionState& slot : states) {
        // A slot started at time 10 for 2 seconds stops blocking at 12, though its running bit
        // stays set until it is disabled.
        if (slot.endTime != -1 && slot.endTime <= now) continue;
        if (slot.getState(kRunningBit) && !slot.getState(static_cast<std::int32_t>(action))) {
            return false;
        }
    }
    return true;
}
