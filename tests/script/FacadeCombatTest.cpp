/*
 * Presses the combat buttons and calls the stop, target and skill functions of the script facade,
 * then looks for the effects in four places: the hero's record, the automatic battle's state, the
 * log and the frames that reach a loopback gateway. Many tests first plant a marker value, such as
 * a control time of 5 or a walk target, so that both "left alone" and "reset" can be told apart
 * afterwards. The hero is made before a button is pressed, and tests that expect frames first
 * check that the connection got its key. Reading the frames uses them up, so a second read shows
 * only what was sent since the first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "FacadeFixture.h"
#include "combat/HookControl.h"
#include "combat/battle/QOR_SkillListVO.h"
#include "engine/time/Time.h"
#include "entities/living/Pet.h"
#include "entities/records/PetData.h"
#include "support/TestPackWriter.h"

namespace {

using engine::Vector2;
using facade::FacadeTest;
using facade::Wire;

// Written the way hexOf prints a payload, since the tests compare it as text.
constexpr const char* kFightStateOn = "03 00 04 01 00 01";

class FacadeCombatTest : public FacadeTest {
  protected:
    std::shared_ptr<RoleData> heroData(const std::shared_ptr<RolePlayer>& made) {
        // Gives null if the record is of another type. The tests use the result directly, so it
        // must be called on a hero.
        return std::dynamic_pointer_cast<RoleData>(made->data());
    }
};

TEST_F(FacadeCombatTest, SwimmingRefusesTheButtonsAndLeavesTheBattleTimers) {
    auto made = hero();
    heroData(made)->map_swim_state = 1;
    HookControl& hook = HookControl::Instance();
    hook.resetControlTime(5);
    GlobalVar::hooking = true;
    Wire wire;
    // Cleared after the connection is set up, so that the first line left is the one the skill
    // button writes.
    log.lines.clear();
    ui().OnActiveSkillClick(400011001);
    ui().OnBaseSkillClick();
    ui().OnJumpClick();
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.front(), "主动技:400011001");
    // One refusal line for each of the three buttons. The skill button logs its id before it is
    // refused, which is why that line comes first.
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "游泳状态"), 3);
    EXPECT_EQ(hook.lastControlTime(), 5);
    EXPECT_TRUE(GlobalVar::hooking);
    EXPECT_EQ(heroData(made)->fight_state, 0);
    EXPECT_TRUE(wire.sent().empty());
}

TEST_F(FacadeCombatTest, FightEntrySendsTheFightStateOnlyWhenOutOfFight) {
    auto made = hero();
    Wire wire;
    // The gateway's constructor can give up without a key, and nothing would then be sent.
    // Stopping here keeps that apart from a fault in the fight entry.
    ASSERT_TRUE(wire.keyed);
    ui().OnBaseSkillClick();
    EXPECT_EQ(heroData(made)->fight_state, 1);
    const auto first = wire.sent();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front(), kFightStateOn);
    ui().OnBaseSkillClick();
    const auto second = wire.sent();
    // The second press may send other frames, but not this one, because the hero's fight state is
    // already 1.
    EXPECT_TRUE(std::find(second.begin(), second.end(), kFightStateOn) == second.end());
}

TEST_F(FacadeCombatTest, ButtonsTreatTheAutomaticBattleDifferently) {
    hero();
    HookControl& hook = HookControl::Instance();
    // Moves the clock on so that the present time differs from the marker 1 set below.
    engine::Time::advanceManualClock(3);
    engine::Time::beginFrame();
    GlobalVar::hooking = true;
    hook.resetControlTime(1);
    ui().OnBaseSkillClick();
    EXPECT_TRUE(GlobalVar::hooking);
    // The basic attack leaves both the automatic battle and its control time as they were.
    EXPECT_EQ(hook.lastControlTime(), 1);

    ui().OnActiveSkillClick(400011001);
    // A skill press keeps the battle running but stamps the control time with the present.
    EXPECT_TRUE(GlobalVar::hooking);
    EXPECT_FLOAT_EQ(hook.lastControlTime(),
                    static_cast<float>(engine::Time::realtimeSinceStartup()));

    hook.resetControlTime(1);
    // Fills the walk target so that its reset to map 0 after the jump can be seen. The jump is the
    // strictest button: it ends the battle, clears the target and changes the control time.
    hook.walkTargetData().initData(10, 1, 1, 0, 0, 0, 0);
    ui().OnJumpClick();
    EXPECT_FALSE(GlobalVar::hooking);
    EXPECT_EQ(hook.walkTargetData().map_id, 0);
    EXPECT_NE(hook.lastControlTime(), 1);
}

TEST_F(FacadeCombatTest, StartHookAnnouncesTheWorldRemovalEvenWhenNothingStarts) {
    int heard = 0;
    MsgUtil::addEventListener("ON_WORLD_REMOVE", MsgUtil::funcDelegate::withKey(
                                                     engine::DelegateKey::named(&heard, "heard"),
                                                     [&heard](const std::any&) { ++heard; }));
    GlobalVar::MapEditMode = true;
    ui().StartHook();
    EXPECT_FALSE(GlobalVar::hooking);
    GlobalVar::MapEditMode = false;
    ui().StartHook();
    EXPECT_TRUE(GlobalVar::hooking);
    // Two calls, two announcements, although the first started nothing because of the map edit
    // mode.
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(eventCount("ON_WORLD_REMOVE"), 2);
    ui().StopHook();
    EXPECT_FALSE(GlobalVar::hooking);
}

TEST_F(FacadeCombatTest, TargetsAndLearnedSkills) {
    hero();
    addPlayer(player(5));
    ui().SetFightTarget(charId(5));
    EXPECT_EQ(PlayerData::getInstance().selectedId(), 5);
    // The id is parsed before the selection is touched, so a malformed one throws and player 5
    // stays selected.
    EXPECT_THROW(ui().SetFightTarget("not hex"), std::invalid_argument);
    EXPECT_EQ(PlayerData::getInstance().selectedId(), 5);

    ui().UpdateRoleSkill(400011001, 2, 3);
    QOR_SkillListVO* learned = QOR_SkillDataCenter::instance().getSkillData(400011001);
    ASSERT_NE(learned, nullptr);
    EXPECT_EQ(learned->skillLvl(), 2);
    EXPECT_EQ(learned->pos, 3);
    EXPECT_TRUE(learned->Hook());
    // Sets up what the next update must keep or reset: the hook flag is turned off and the use
    // count raised to 4.
    ui().SetRoleSkillCanHook(400011001, false);
    learned->use_times = 4;
    ui().UpdateRoleSkill(400011001, 5, 9);
    learned = QOR_SkillDataCenter::instance().getSkillData(400011001);
    EXPECT_EQ(learned->skillLvl(), 5);
    EXPECT_EQ(learned->use_times, 0);
    // The second update brings level 5 and position 9, but only the level is taken over: position
    // 3 and the hook flag stay, and the use count returns to 0.
    EXPECT_EQ(learned->pos, 3);
    EXPECT_FALSE(learned->Hook());
    ui().SetRoleSkillCanHook(400099999, true);
    // Changing the flag of a skill that was not learned does not create an entry.
    EXPECT_EQ(QOR_SkillDataCenter::instance().getSkillData(400099999), nullptr);
}

TEST_F(FacadeCombatTest, StopsEndTheBattleTheWalkAndOnAChangeOfSceneTheJump) {
    auto made = hero();
    GlobalVar::hooking = true;
    made->_actionVo = std::make_shared<QOR_ArriveActionVo>();
    made->actionControl.setActionState(ActionSlot::STATE_JUMP, true, true, true, true, true, true,
                                       -1);
    ui().StopMove(false);
    EXPECT_FALSE(GlobalVar::hooking);
    EXPECT_EQ(made->_actionVo, nullptr);
    // Without a scene change the jump is left to finish; passing true is what ends it.
    EXPECT_TRUE(made->actionControl.isDoingAction(ActionSlot::STATE_JUMP));
    ui().StopMove(true);
    EXPECT_FALSE(made->actionControl.isDoingAction(ActionSlot::STATE_JUMP));

    made->_actionVo = std::make_shared<QOR_ArriveActionVo>();
    ui().ClearAction();
    EXPECT_EQ(made->_actionVo, nullptr);
    // Put back before the call, as the previous one has already cleared it and the check would
    // pass on its own.
    made->_actionVo = std::make_shared<QOR_ArriveActionVo>();
    ui().ClearHeroAction();
    EXPECT_EQ(made->_actionVo, nullptr);

    HookControl::Instance().walkTargetData().initData(10, 1, 1, 0, 0, 0, 0);
    ui().StopWalk(true);
    EXPECT_EQ(HookControl::Instance().walkTargetData().map_id, 0);
}

TEST_F(FacadeCombatTest, ClientModelsWalkStraightAndTakeTheirSpeedInBaseSpeeds) {
    TestPackWriter writer;
    writer.add("common_cfg", R"({"base_speed": {"value": "400"}})");
    const engine::Bytes pack = writer.pack();
    // The base speed must be loaded before the speed is set, because the ratio is taken from it:
    // 200 / 400 gives 0.5.
    QOR_ConfigManager::getInstance().packArrived(&pack);
    const std::int32_t id = ui().AddCharModel("m1", "Bob", 10, 3, 4, 0, 1);
    auto model = std::dynamic_pointer_cast<AnimalPlayer>(ThingUtil::instance().getThingById(id));
    ui().PlayerMoveTo(id, 3.005f, 4);
    // A move of 0.005 units is too short to start a walk, so the path stays empty.
    EXPECT_TRUE(model->walkPath.empty());
    ui().PlayerMoveTo(id, 8, 4);
    EXPECT_EQ(model->walkPath, (std::vector<Vector2>{{8, 4}}));
    ui().SetPlayerSpeed(id, 200);
    EXPECT_DOUBLE_EQ(model->anData()->spd(), 0.5);
    // Ids of nothing, or of no creature, change nothing.
    ui().PlayerMoveTo(-99, 1, 1);
    ui().SetPlayerSpeed(-99, 1);
}

}  // namespace

namespace {

TEST_F(FacadeCombatTest, TheSwordCompanionAttacksTheSelectedTargetWithoutChecks) {
    auto made = hero(77);
    auto companionRecord = std::make_shared<PetData>();
    companionRecord->roleId = 90;
    companionRecord->followType(PetData::kSwordsman);
    companionRecord->master_id(77);
    companionRecord->px = 2;
    companionRecord->py = 2;
    auto companion = ThingUtil::instance().addPet(companionRecord);
    ASSERT_NE(std::dynamic_pointer_cast<Pet>(companion), nullptr);
    addPlayer(player(9, 2, 2));
    Wire wire;
    ASSERT_TRUE(wire.keyed);

    // A companion id that names no follower.
    heroData(made)->wuxia_id = 9;
    ui().OnSwordManSkillClick();
    // Id 9 does exist, but as a player and not as the hero's companion, so the click sends
    // nothing.
    EXPECT_TRUE(wire.sent().empty());

    heroData(made)->wuxia_id = 90;
    PlayerData::getInstance().setSelectedId(9);
    // Drops the events of the setup and of the first click, leaving only those of the click that
    // works.
    events.clear();
    ui().OnSwordManSkillClick();
    EXPECT_EQ(events, (std::vector<std::string>{"ON_PLAY_SKILL|0"}));
    const auto sent = wire.sent();
    ASSERT_EQ(sent.size(), 1u);
    // Skill 0, step 99, the target's id; the target on the companion gives no direction.
    EXPECT_EQ(sent[0], "03 00 01 0f 00 00 00 00 00 00 00 63 09 00 00 00 00 00 00 00");
    EXPECT_EQ(PlayerData::getInstance().selectedId(), 9);
}

}  // namespace
