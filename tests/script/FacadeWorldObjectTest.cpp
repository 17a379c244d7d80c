/*
 * Covers the facade operations that add, change and remove world objects: models, boats, portals,
 * names, parents, markers and effects. Most tests call ui() with an id and then look the entity up
 * in ThingUtil, where the entities are kept. Ids arrive as numbers, decimal text or sixteen hex
 * digits depending on the operation, and malformed text throws std::invalid_argument in the calls
 * tested for it. Missing targets are mostly ignored quietly, so several tests also watch the error
 * log and the event count.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "FacadeFixture.h"
#include "combat/effects/QOR_EffectBase.h"
#include "combat/effects/QOR_PlayerEffect.h"
#include "combat/effects/QOR_SkillEffect.h"
#include "engine/scene/GameObject.h"
#include "entities/records/QOR_CharData.h"
#include "entities/world_objects/NpcPlayer.h"
#include "world/LogicCenter.h"
#include "world/QOR_ExitData.h"

namespace {

using engine::Value;
using engine::Vector2;
using facade::FacadeTest;

class FacadeWorldObjectTest : public FacadeTest {
  protected:
    // Builds the list CreateSceneExitObj expects, in this order: name, id, scene id, x, y, target
    // x, target y, shadow flag. Coordinates are hundredths, so the defaults 1250 and 3000 become
    // 12.5 and 30, and 700 and 800 become 7 and 8. The order is part of the contract, as tests
    // change entries by index.
    static Value::Array portal(Value id, Value x = "1250", Value y = "3000") {
        return {"Gate", std::move(id), "20", std::move(x), std::move(y), 700, 800, true};
    }
    // Gives null for an unknown id; tests that dereference the result directly rely on the entity
    // having been registered before.
    static std::shared_ptr<ThingData> recordOf(std::int64_t id) {
        const auto thing = ThingUtil::instance().getThingById(id);
        return thing ? thing->data() : nullptr;
    }
};

TEST_F(FacadeWorldObjectTest, ClientModelsShareOneNegativeIdCounter) {
    EXPECT_EQ(ui().AddCharModel("m1", "Bob", 10, 3, 4, 90, 2.5f), -1);
    EXPECT_EQ(ui().AddCharModel("m1", "Ann", 10, 5, 6, 0, 1), -2);
    // One rider is absent: no boat and no id used.
    EXPECT_EQ(ui().AddSwimBoat(charId(-1), "00000000000000FF", "boat", 10), 0);
    // Getting -3 right after -2 shows that the refused boat in between did not move the counter.
    EXPECT_EQ(ui().AddSwimmer("m1", "Sue", 10, 1.5f, 2.5f), -3);
    EXPECT_EQ(ui().AddSwimBoat(charId(-1), charId(-3), "boat", 10), -4);

    const auto model = std::dynamic_pointer_cast<AnData>(recordOf(-1));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->kind, AnKind::NONE);
    EXPECT_EQ(model->nickname(), "Bob");
    EXPECT_EQ(model->cid(), "m1");
    EXPECT_EQ(model->px, 3);
    EXPECT_EQ(model->py, 4);
    EXPECT_EQ(model->dir, 90);
    EXPECT_DOUBLE_EQ(model->spd(), 2.5);
    EXPECT_EQ(model->scene_id, 10);

    const auto swimmer = ThingUtil::instance().getThingById(-3);
    EXPECT_EQ(swimmer->getRideState(), RideState::Swim);
    // The boat stands where its first rider stands.
    EXPECT_EQ(recordOf(-4)->px, 3);
    EXPECT_EQ(recordOf(-4)->py, 4);

    // The id is 2^32 + 5. The call returns its low 32 bits, 5, while the record is found under the
    // full 64-bit id.
    EXPECT_EQ(ui().AddBossDeadObj(0x100000005LL, "tomb", 1234, 7, 8), 5);
    const auto tomb = recordOf(0x100000005LL);
    EXPECT_EQ(tomb->RefreshTime, 1234);
    EXPECT_EQ(tomb->category(), "monster");
    EXPECT_EQ(tomb->px, 7);
}

TEST_F(FacadeWorldObjectTest, PortalsArePlacedInHundredthsAndReplaceTheirId) {
    ui().CreateSceneExitObj(portal("31"));
    auto first = ThingUtil::instance().getThingById(31);
    const auto record = std::dynamic_pointer_cast<QOR_ExitData>(first->data());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->kind, AnKind::EXIT);
    EXPECT_EQ(record->sceneId, 20);
    EXPECT_FLOAT_EQ(record->px, 12.5f);
    EXPECT_FLOAT_EQ(record->py, 30);
    EXPECT_FLOAT_EQ(record->targetX, 7);
    EXPECT_FLOAT_EQ(record->targetY, 8);
    EXPECT_EQ(record->nickname(), "Gate");
    EXPECT_EQ(record->category(), "sceneeffect");
    EXPECT_EQ(record->srcCid(), "chuansong");
    EXPECT_TRUE(record->showShadow);

    // The number 31 names the same portal as the text "31" did, so the entry is replaced rather
    // than added, and x = 100 becomes 1.
    ui().CreateSceneExitObj(portal(31, "100", "200"));
    EXPECT_NE(ThingUtil::instance().getThingById(31), first);
    EXPECT_FLOAT_EQ(recordOf(31)->px, 1);
}

TEST_F(FacadeWorldObjectTest, BadPortalArraysRegisterNothing) {
    // Each list breaks one rule: seven entries instead of eight, a flag given as text, an id that
    // is not a whole number, an x with a fraction, and an x beyond the 32-bit maximum of
    // 2147483647.
    Value::Array shortList = portal("31");
    shortList.pop_back();
    Value::Array shadowAsText = portal("31");
    shadowAsText[7] = "true";
    const Value::Array cases[] = {shortList, shadowAsText, portal("3x"), portal("31", "12.5"),
                                  portal("31", "99999999999")};
    for (const Value::Array& list : cases) {
        EXPECT_THROW(ui().CreateSceneExitObj(list), std::invalid_argument);
        // Checked after each list, so a portal registered before its bad entry was noticed would
        // be caught.
        EXPECT_TRUE(ThingUtil::instance().getAllThings().empty());
    }
}

TEST_F(FacadeWorldObjectTest, RemovalTellsTheScriptsOnlyWhenSomethingWent) {
    ui().CreateSceneExitObj(portal("31"));
    // Drops the events raised by creating the portal, so the counts below belong to the removals.
    events.clear();
    ui().RemoveBoat(32);
    ui().RemoveThing("32");
    EXPECT_EQ(eventCount("DESTROY_OBJ"), 0);
    // The id alone decides what goes: RemoveBoat takes away a portal here.
    ui().RemoveBoat(31);
    EXPECT_EQ(ThingUtil::instance().getThingById(31), nullptr);
    EXPECT_EQ(eventCount("DESTROY_OBJ"), 1);
    EXPECT_THROW(ui().RemoveThing("thirty"), std::invalid_argument);
}

TEST_F(FacadeWorldObjectTest, DivingCodes) {
    EXPECT_EQ(ui().CanPlayDiving(), UIInterface::eNoHero);
    auto made = hero();
    EXPECT_EQ(ui().CanPlayDiving(), UIInterface::eNotSwimming);
    made->data()->map_swim_state = 1;
    EXPECT_EQ(ui().CanPlayDiving(), UIInterface::eCanDive);
    made->swimBoatGo = engine::GameObject::create("boat");
    made->data()->map_swim_state = 0;
    // The swim state is back at 0, which gave eNotSwimming earlier, so this answer shows that the
    // boat is looked at before the swim state.
    EXPECT_EQ(ui().CanPlayDiving(), UIInterface::eInBoat);
}

TEST_F(FacadeWorldObjectTest, CollectRepliesKeepTheCollectingId) {
    const std::string point = "0000000000000042";
    // The first argument is the result code. A reply of 3 leaves the id at -1, while 0 stores the
    // point, whose hex text reads as 0x42.
    ui().StartCollectCallBack(3, point);
    EXPECT_EQ(GlobalVar::m_CollectingId, -1);
    ui().StartCollectCallBack(0, point);
    EXPECT_EQ(GlobalVar::m_CollectingId, 0x42);
    ui().FinishCollectCallBack(0, point);
    // Leaving a different point, 0x43, is ignored; the stored id is cleared when the ids match.
    ui().LeaveInCollectingCallBack("0000000000000043");
    EXPECT_EQ(GlobalVar::m_CollectingId, 0x42);
    ui().LeaveInCollectingCallBack(point);
    EXPECT_EQ(GlobalVar::m_CollectingId, -1);
    // Code 0 would store the id, but the text cannot be parsed, so the call throws and the -1
    // stays.
    EXPECT_THROW(ui().StartCollectCallBack(0, "zz"), std::invalid_argument);
    EXPECT_EQ(GlobalVar::m_CollectingId, -1);
}

TEST_F(FacadeWorldObjectTest, NamesReachLiveAndQueuedEntities) {
    hero(77);
    ui().SetMyName("Me");
    EXPECT_EQ(recordOf(77)->nickname(), "Me");
    addPlayer(player(5));
    ui().SetThingName(charId(5), "Five");
    EXPECT_EQ(recordOf(5)->nickname(), "Five");
    // The record is only queued at this point and has no entity yet. The name is set while it
    // waits, and after loading and a few ticks the entity must appear with that name.
    ThingUtil::instance().addNewObj(monster(6));
    ui().SetThingName("0000000000000006", "Six");
    loadBodies();
    tick(3);
    ASSERT_NE(recordOf(6), nullptr);
    EXPECT_EQ(recordOf(6)->nickname(), "Six");
}

TEST_F(FacadeWorldObjectTest, ServerIdsGoToPlayersOrTheirWaitingRecords) {
    // The hero's camera follows it on the scene's "Main" object.
    engine::GameObject::create("Main");
    hero(77);
    addPlayer(player(5));
    ThingUtil::instance().addAnimal(monster(6));
    ui().SetServerIdToPlayerInView(charId(5), 12);
    EXPECT_EQ(std::dynamic_pointer_cast<UsData>(recordOf(5))->serverId, 12);
    // Id 6 is a monster, which is passed over without an error. The next id, 4D in hex, is 77, so
    // it reaches the hero.
    ui().SetServerIdToPlayerInView(charId(6), 12);
    ui().SetServerIdToPlayerInView("000000000000004D", 13);
    EXPECT_EQ(std::dynamic_pointer_cast<UsData>(recordOf(77))->serverId, 13);
    EXPECT_TRUE(log.errors.empty());
    // No entity or waiting record has id 9, which is the case that gets logged; the message shows
    // the id without its leading zeros.
    ui().SetServerIdToPlayerInView("0000000000000009", 14);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0], "找不到角色对象：roldId9");
}

TEST_F(FacadeWorldObjectTest, EntitiesHangUnderNamedContainers) {
    ThingUtil::instance().addAnimal(monster(6));
    engine::Transform* root = ThingUtil::instance().getThingById(6)->gRoot()->transform();
    engine::Transform* before = root->parent();
    auto* stage = engine::GameObject::create("Stage");
    // An unknown container name leaves the parent as it was, whereas nullopt further down detaches
    // the entity to the top level.
    ui().SetThingParent("6", std::string("NoSuchThing"));
    EXPECT_EQ(root->parent(), before);
    ui().SetThingParent(6, std::string("Stage"));
    EXPECT_EQ(root->parent(), stage->transform());
    ui().SetThingParent("6", std::nullopt);
    EXPECT_EQ(root->parent(), nullptr);

    ui().SetContenterActive("Stage", false);
    EXPECT_FALSE(stage->activeSelf());
    EXPECT_THROW(ui().SetThingParent("six", std::nullopt), std::invalid_argument);
}

}  // namespace

namespace {

TEST_F(FacadeWorldObjectTest, DivesJumpOnTheSpotAndForceTheDiveAction) {
    // Pairs of dive type and expected action: 1 gives 11, while 2 and 0 both give 12.
    const std::pair<std::int32_t, std::int32_t> cases[] = {{1, 11}, {2, 12}, {0, 12}};
    for (const auto& [type, action] : cases) {
        SCOPED_TRACE(type);
        // Starts each row with an empty registry, so id 6 can be added again and no action is left
        // over from the previous row.
        ThingUtil::reset();
        auto diver = ThingUtil::instance().addAnimal(monster(6, 2, 3));
        ui().PlayDiving(charId(6), type);
        EXPECT_EQ(diver->curAction(), action);
        EXPECT_TRUE(diver->actionControl.isDoingAction(ActionSlot::STATE_JUMP));
        // The jump ends where it began, at (2, 3), the position the monster was created with.
        EXPECT_EQ(diver->currentPoint(), (Vector2{2, 3}));
    }
    ui().CreateSceneExitObj(portal("31"));
    ui().PlayDiving(charId(31), 1);
    ASSERT_EQ(log.errors.size(), 1u);
    // rfind with position 0 matches at the start only, so this tests the prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(log.errors[0].rfind("类型转换不对？" + charId(31), 0), 0u) << log.errors[0];
    // An id that exists but belongs to a portal is logged above; an id that does not exist is
    // skipped silently, so the count stays at one.
    ui().PlayDiving("00000000000000AB", 1);
    EXPECT_EQ(log.errors.size(), 1u);
}

}  // namespace

namespace {

TEST_F(FacadeWorldObjectTest, NpcTaskMarkersOnlyOnNpcs) {
    auto record = monster(200001);
    record->kind = AnKind::NPC;
    auto npc = ThingUtil::instance().addNpc(record);
    auto other = ThingUtil::instance().addAnimal(monster(6));
    loadBodies();
    pumpAll();
    ui().SetNpcState(200001, 1);
    ui().SetNpcState(6, 1);
    ASSERT_EQ(npc->effectList.size(), 1u);
    EXPECT_EQ(npc->effectList.front()->data().srcId(), "FIGHT_tanhao");
    EXPECT_TRUE(other->effectList.empty());
    // State 1 attached the marker and state 7 takes it off again, leaving no effect behind.
    ui().SetNpcState(200001, 7);
    EXPECT_TRUE(npc->effectList.empty());
}

}  // namespace

namespace {

TEST_F(FacadeWorldObjectTest, EffectsPlayForTheHeroAndStopById) {
    QOR_EffectManager& effects = QOR_EffectManager::getInstance();
    ui().PlayEffect("qinggong", 0, 0);
    EXPECT_TRUE(effects.collectList.empty());
    hero();
    ui().PlayEffect("", 1, 2);
    ui().PlayEffect("qinggong", 1, 2);
    ASSERT_EQ(effects.collectList.size(), 1u);
    EXPECT_EQ(effects.collectList[0].eid, "qinggong");
    EXPECT_EQ(effects.collectList[0].playerType, 1);
    EXPECT_FLOAT_EQ(effects.collectList[0].posY, 2);
    // An expired target means the queued entry is not tied to a living entity.
    EXPECT_TRUE(effects.collectList[0].target.expired());

    // Two effects share the id "ring", so the stop call has to remove both and not just the first
    // match.
    for (const char* id : {"ring", "ring", "other"}) {
        effects.createSkillEffect(id);
    }
    ui().StopEffect("ring");
    ASSERT_EQ(effects.showingList.size(), 1u);
    EXPECT_EQ(effects.showingList[0]->eId, "other");
}

}  // namespace
