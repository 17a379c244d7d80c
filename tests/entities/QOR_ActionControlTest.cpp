/*
 * Checks how an entity's action slots decide what it may do. Each slot holds a bit set, with a
 * running flag and permissions, and an end time; getCanDoAction refuses an action when a running,
 * unexpired slot does not permit it. Death, map loading and the hero's held state are further
 * reasons to refuse. Slots are started with setActionState and ended with disableActionState,
 * which for a jump also lowers the body.
 */
#include "entities/core/QOR_ActionControl.h"

#include <gtest/gtest.h>

#include "EntityFixture.h"
#include "entities/living/AnimalPlayer.h"

namespace {

using entities::EntityTest;

class ActionControlTest : public EntityTest {
  protected:
    void SetUp() override {
        EntityTest::SetUp();
        record = monster(5);
        // The entity needs health above 0, since a dead one is refused actions whatever its slots
        // say.
        record->maxHp(10);
        record->hp(10);
        owner = ThingUtil::instance().addAnimal(record);
    }
    QOR_ActionControl& control() { return owner->actionControl; }

    std::shared_ptr<MonsterData> record;
    std::shared_ptr<AnimalPlayer> owner;
};

TEST_F(ActionControlTest, SlotsStartIdleWithEveryPermissionButChangingTheAction) {
    for (const QOR_ActionState& slot : control().states) {
        // 94 is 2 + 4 + 8 + 16 + 64. Bit 1, the running flag, is clear, and so is bit 32.
        EXPECT_EQ(slot.value, 94);
        EXPECT_EQ(slot.endTime, -1);
    }
    // All seven actions pass, even changing the action, because an idle slot blocks nothing.
    for (int action = 0; action < 7; ++action) {
        EXPECT_TRUE(control().getCanDoAction(static_cast<ActionStateType>(action))) << action;
    }
}

TEST_F(ActionControlTest, ARunningSlotBlocksWhatItDoesNotAllowUntilItExpires) {
    // An attack that allows moving and jumping only, for 2 s.
    control().setActionState(ActionSlot::STATE_FIGHT, true, false, false, true, false, false, 2);
    EXPECT_TRUE(control().isDoingAction(ActionSlot::STATE_FIGHT));
    EXPECT_EQ(control().state(ActionSlot::STATE_FIGHT).value, 1 | 2 | 4);
    const std::pair<ActionStateType, bool> cases[] = {
        {ActionStateType::eMove, true},          {ActionStateType::eJump, true},
        {ActionStateType::eFight, false},        {ActionStateType::eRush, false},
        {ActionStateType::eChangeAction, false}, {ActionStateType::eJoyMove, false}};
    for (const auto& [action, allowed] : cases) {
        EXPECT_EQ(control().getCanDoAction(action), allowed) << static_cast<int>(action);
    }
    // Exactly 2 s after the start already counts as expired.
    advance(2);
    EXPECT_TRUE(control().getCanDoAction(ActionStateType::eFight));
    // Expired, yet still reported as running until disabled.
    EXPECT_TRUE(control().isDoingAction(ActionSlot::STATE_FIGHT));
    control().disableActionState(ActionSlot::STATE_FIGHT);
    EXPECT_FALSE(control().isDoingAction(ActionSlot::STATE_FIGHT));
    // Disabling clears the running flag and leaves the permissions: 7 becomes 6.
    EXPECT_EQ(control().state(ActionSlot::STATE_FIGHT).value, 2 | 4);
}

TEST_F(ActionControlTest, TheDeadAndALoadingOrHeldHeroMayDoNothing) {
    record->hp(0);
    EXPECT_FALSE(control().getCanDoAction(ActionStateType::eMove));
    record->hp(5);
    // The record has id 5, so this makes it the hero and the loading and buff checks apply to it.
    GlobalVar::roleId = 5;
    GlobalVar::isMapLoading = true;
    EXPECT_FALSE(control().getCanDoAction(ActionStateType::eRush));
    GlobalVar::isMapLoading = false;
    record->canMove = false;
    EXPECT_FALSE(control().getCanDoAction(ActionStateType::eMove));
    EXPECT_FALSE(control().getCanDoAction(ActionStateType::eJoyMove));
    EXPECT_TRUE(control().getCanDoAction(ActionStateType::eFight));
    // canMove is still false here, so the jump is refused with both flags off. Rushing depends on
    // neither flag.
    record->canAttack = false;
    EXPECT_FALSE(control().getCanDoAction(ActionStateType::eJump));
    EXPECT_FALSE(control().getCanDoAction(ActionStateType::eFight));
    EXPECT_TRUE(control().getCanDoAction(ActionStateType::eRush));
    // Another entity is not held by the hero's buffs.
    GlobalVar::roleId = 99;
    EXPECT_TRUE(control().getCanDoAction(ActionStateType::eMove));
}

TEST_F(ActionControlTest, EndingAJumpPutsTheBodyDown) {
    loadBodies();
    ASSERT_NE(owner->avatar(), nullptr);
    owner->setHeightPos(2);
    control().setActionState(ActionSlot::STATE_JUMP, false, false, false, false, false, false, -1);
    control().disableActionState(ActionSlot::STATE_JUMP);
    EXPECT_EQ(owner->avatar()->transform()->localPosition(), (engine::Vector3{0, 0, 0}));
    // The slot is no longer running, so disabling it again must leave the height of 2 alone.
    owner->setHeightPos(2);
    control().disableActionState(ActionSlot::STATE_JUMP);
    EXPECT_EQ(owner->avatar()->transform()->localPosition().y, 2);
}

}  // namespace
