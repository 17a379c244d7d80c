/*
 * Tests the registry that turns records into entities, finds them by id and takes them away again.
 * New records and delayed removals wait in two queues that frame ticks work off, while the direct
 * add and remove calls act at once. Expected results are therefore often lists of sizes per tick,
 * and the script events show what was announced. Lookups, picking, boss hate pairs, follower links
 * and hp changes all go through the same id map, so an entity must be registered before they can
 * reach it.
 */
#include "entities/core/ThingUtil.h"

#include <gtest/gtest.h>

#include "EntityFixture.h"
#include "combat/battle/QOR_AttackVO.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "entities/living/AnimalPlayer.h"
#include "entities/player/UserPlayer.h"
#include "entities/records/PetData.h"
#include "entities/records/SceneObjData.h"
#include "world/QOR_ExitData.h"

namespace {

using entities::EntityTest;

class ThingUtilTest : public EntityTest {
  protected:
    ThingUtil& registry() { return ThingUtil::instance(); }
    // Sorted, so that expectations do not depend on the order in which the map hands out its
    // entries.
    std::vector<std::int64_t> ids() {
        std::vector<std::int64_t> out;
        for (const auto& [id, thing] : registry().getAllThings()) out.push_back(id);
        std::sort(out.begin(), out.end());
        return out;
    }
    bool queueTimerLive() { return QOR_FrameTimerManager::getInstance("default")->itemNum() > 0; }
};

// The hero, whose state re-application the HP rule asks for.
class CountingHero : public RolePlayer {
  public:
    // Replaces the real state change and counts only forced calls, so ordinary state updates do
    // not disturb the result.
    void setState(bool force) override { forced += force ? 1 : 0; }
    int forced = 0;
};

TEST_F(ThingUtilTest, QueuedRecordsBecomeEntitiesOneEveryThirdTick) {
    registry().addNewObj(monster(1));
    registry().addNewObj(player(2));
    registry().addNewObj(monster(3));
    std::vector<std::size_t> sizes;
    // Creation falls on ticks 4, 7 and 10. Nine ticks therefore show two entities, and the three
    // that follow bring the last one.
    for (int i = 0; i < 9; ++i) {
        tick();
        sizes.push_back(registry().getAllThings().size());
    }
    // The queue's entry counts from its first tick, then fires every third.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{0, 0, 0, 1, 1, 1, 2, 2, 2}));
    tick(3);
    EXPECT_EQ(ids(), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_TRUE(registry().delayAddList.empty());
    EXPECT_NE(std::dynamic_pointer_cast<UserPlayer>(registry().getThingById(2)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<AnimalPlayer>(registry().getThingById(1)), nullptr);
    EXPECT_EQ(eventCount("CREATE_USER"), 1);
}

TEST_F(ThingUtilTest, ARecordForAKnownIdReplacesAndDisposesTheOldEntity) {
    registry().addNewObj(monster(5));
    registry().addNewObj(monster(5));
    tick(4);
    // Holding a shared pointer keeps the replaced entity alive, so its disposed state can still be
    // examined after the registry has let go of it.
    auto first = registry().getThingById(5);
    ASSERT_NE(first, nullptr);
    // The second record is due on tick 7, three after the first. Until then the old entity stays
    // registered.
    tick(3);
    auto second = registry().getThingById(5);
    EXPECT_NE(second, first);
    EXPECT_TRUE(first->disposed());
    EXPECT_EQ(first->gRoot(), nullptr);
    EXPECT_EQ(registry().map().length(), 1);
}

TEST_F(ThingUtilTest, ARecordTakenOffTheQueueNeverBecomesAnEntity) {
    registry().addNewObj(monster(5));
    EXPECT_NE(registry().getInDelayList(5), nullptr);
    registry().removeDelayObj(5);
    EXPECT_EQ(registry().getInDelayList(5), nullptr);
    // Six ticks go past the fourth, on which the record would have become an entity.
    tick(6);
    EXPECT_TRUE(registry().getAllThings().empty());
}

TEST_F(ThingUtilTest, RecordsOfTheWrongTypeOrKindAreDropped) {
    auto notAPlayer = monster(1);
    // This record and the next two claim a kind that their class does not match, and those are the
    // three that get logged. The city box has the right class and the last record a kind that
    // yields no entity; both are dropped without this message.
    notAPlayer->kind = AnKind::PLAYER;
    auto notAFollower = monster(2);
    notAFollower->kind = AnKind::PET;
    auto notASceneObject = monster(3);
    notASceneObject->kind = AnKind::SCENE_OBJ;
    auto cityBox = std::make_shared<SceneObjData>();
    cityBox->roleId = 4;
    cityBox->kind = AnKind::SCENE_OBJ;
    cityBox->subType = ActorSceneObjType::eCityBox;
    auto otherKind = monster(6);
    otherKind->kind = AnKind::EFFECT;
    // A braced list in a for loop needs one element type, so each record is converted to its
    // shared base pointer.
    for (const auto& record :
         {std::shared_ptr<AnData>(notAPlayer), std::shared_ptr<AnData>(notAFollower),
          std::shared_ptr<AnData>(notASceneObject), std::shared_ptr<AnData>(cityBox),
          std::shared_ptr<AnData>(otherKind)}) {
        registry().addNewObj(record);
    }
    // With one record every third tick from the fourth on, the fifth is due on tick 16, so twenty
    // ticks cover the whole queue.
    tick(20);
    EXPECT_TRUE(registry().getAllThings().empty());
    EXPECT_EQ(logged("has the wrong type"), 3);
    EXPECT_EQ(eventCount("CREATE_USER"), 0);
}

TEST_F(ThingUtilTest, AGateSceneObjectBecomesAnExitToItsScene) {
    QOR_ConfigManager::getInstance().putTable("scenes_cfg", {{"2002", {{"name", "Pass"}}}});
    auto gate = std::make_shared<SceneObjData>();
    gate->roleId = 9;
    gate->kind = AnKind::SCENE_OBJ;
    gate->subType = ActorSceneObjType::eGate;
    // For a gate, gender carries the id of the scene it leads to. It becomes sceneId and is the
    // key for the name looked up in scenes_cfg.
    gate->gender = 2002;
    gate->px = 1;
    gate->py = 2;
    gate->gateTargetPx = 30;
    gate->gateTargetPy = 40;
    registry().addNewObj(gate);
    tick(4);
    auto exitThing = registry().getThingById(9);
    ASSERT_NE(exitThing, nullptr);
    // The entity keeps the id 9 but does not hold the queued record: its data is a new exit record
    // filled from the gate's fields.
    auto exit = std::dynamic_pointer_cast<QOR_ExitData>(exitThing->data());
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->kind, AnKind::EXIT);
    EXPECT_EQ(exit->sceneId, 2002);
    EXPECT_EQ(exit->category(), "sceneeffect");
    EXPECT_EQ(exit->srcCid(), "chuansong");
    EXPECT_EQ(exit->nickname(), "Pass");
    EXPECT_EQ(exit->targetX, 30);
    EXPECT_FALSE(exit->showShadow);
    EXPECT_EQ(exitThing->currentPoint(), (engine::Vector2{1, 2}));
}

TEST_F(ThingUtilTest, RemovalCleansTheListsAndTellsTheScripts) {
    registry().addAnimal(monster(1));
    registry().addUser(player(2));
    // Drops what creating the entities sent, so the final comparison sees the removals alone.
    events.clear();
    PlayerData::getInstance().showingList = {2, 7};
    registry().AddNotCollectObj(2);
    GlobalVar::m_CollectingId = 2;
    registry().removeThing(2);
    // An unknown id must be ignored without an event, which is why the log ends up with a single
    // entry.
    registry().removeThing(99);
    EXPECT_EQ(PlayerData::getInstance().showingList, std::vector<std::int64_t>{7});
    EXPECT_TRUE(registry().GetNotCollectObjList().empty());
    // -1 stands for collecting nothing. It is set because the entity removed was the one being
    // collected.
    EXPECT_EQ(GlobalVar::m_CollectingId, -1);
    EXPECT_EQ(ids(), std::vector<std::int64_t>{1});
    EXPECT_EQ(events, std::vector<std::string>{"DESTROY_OBJ"});
}

TEST_F(ThingUtilTest, QueuedRemovalTakesOneIdPerTick) {
    for (std::int64_t id : {1, 2, 3}) registry().addAnimal(monster(id));
    // Only queues the id; the entity stays registered until a tick takes it.
    for (std::int64_t id : {1, 2, 3}) registry().getThingById(id)->disappear();
    std::vector<std::size_t> sizes;
    for (int i = 0; i < 5; ++i) {
        tick();
        sizes.push_back(registry().getAllThings().size());
    }
    // The first tick removes nothing, and ticks 2, 3 and 4 take one entity each. The last one
    // finds the queue empty.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{3, 2, 1, 0, 0}));
    EXPECT_TRUE(registry().delayRemoveList.empty());
    EXPECT_EQ(eventCount("DESTROY_OBJ"), 3);
}

TEST_F(ThingUtilTest, RemoveAllKeepsTheHero) {
    auto hero = makeHero(100);
    registry().addAnimal(monster(1));
    registry().addUser(player(2));
    registry().addNewObj(monster(3));
    // Puts an entity into the removal queue that removeAll also takes. It must be announced once,
    // so the two events belong to ids 1 and 2.
    registry().delayRemoveThing(1);
    HookControl::Instance().gCurClientCount = 4;
    registry().removeAll();
    EXPECT_EQ(ids(), std::vector<std::int64_t>{100});
    EXPECT_EQ(eventCount("DESTROY_OBJ"), 2);
    EXPECT_TRUE(registry().delayAddList.empty());
    EXPECT_TRUE(registry().delayRemoveList.empty());
    EXPECT_EQ(HookControl::Instance().gCurClientCount, 0);
    EXPECT_FALSE(hero->disposed());
    // Would reveal a leftover in either queue: record 3 turning into an entity, or a late removal.
    tick(6);
    EXPECT_EQ(ids(), std::vector<std::int64_t>{100});
}

TEST_F(ThingUtilTest, ClientIdsCountDownForTheWholeRun) {
    // Each call gives one less than the call before. The first value holds only if no id was drawn
    // from the counter earlier.
    EXPECT_EQ(ThingUtil::CreateClientRoleId(), -1);
    EXPECT_EQ(ThingUtil::CreateClientRoleId(), -2);
    EXPECT_EQ(ThingUtil::CreateClientRoleId(), -3);
}

TEST_F(ThingUtilTest, PickingFindsTheEntityByItsRootName) {
    // No camera exists yet, so the pick gives up with a log entry and a null result.
    EXPECT_EQ(registry().onMouseDown({0, 0, 0}), nullptr);
    EXPECT_EQ(logged("相机或者点为空"), 1);

    auto* cameraObject = engine::GameObject::create("Main Camera");
    cameraObject->setTag("MainCamera");
    auto* camera = cameraObject->addComponent<engine::Camera>();
    camera->setOrthographic(true);
    cameraObject->transform()->setPosition({0, 0, -10});
    auto thing = registry().addAnimal(monster(42));
    thing->gRoot()->transform()->setLocalPosition({0, 0, 0});
    // The collider sits on the root because the root's name is the id, here "42", that leads from
    // the hit object back to the entity.
    thing->gRoot()->addComponent<engine::BoxCollider>()->setSize({2, 2, 2});
    const engine::Vector3 centre = camera->worldToScreenPoint({0, 0, 0});
    EXPECT_EQ(registry().onMouseDown(centre), thing);
    EXPECT_EQ(registry().target_player, thing);

    // A hit on an object whose name is no number answers the previous pick.
    auto* wall = engine::GameObject::create("wall");
    // Stands between the camera at z = -10 and the entity at z = 0, so the ray through the same
    // point meets it first.
    wall->transform()->setPosition({0, 0, -5});
    wall->addComponent<engine::BoxCollider>()->setSize({2, 2, 0.5f});
    EXPECT_EQ(registry().onMouseDown(centre), thing);
    // The raw hit is recorded even when it is no entity, so target and target_player can refer to
    // different objects.
    EXPECT_EQ(registry().target.get(), wall);
}

TEST_F(ThingUtilTest, BodilySizesAndCentresComeFromTheTableOnce) {
    QOR_ConfigManager::getInstance().putTable(
        "bodily", {{"a", {{"size", {"1", "3", "2"}}, {"center", {"0.5", "1", "0"}}}},
                   {"b", {{"size", {"1", "4", "1"}}}}});
    struct Case {
        const char* cid;
        engine::Vector3 size, centre;
    };
    // Row b has no centre and gets half its height: 4 / 2 = 2. An unknown cid falls back to a
    // default size, whose centre follows the same rule: 1.8 / 2 = 0.9.
    const Case cases[] = {{"a", {1, 3, 2}, {0.5f, 1, 0}},
                          {"b", {1, 4, 1}, {0, 2, 0}},
                          {"none", {0.8f, 1.8f, 0.8f}, {0, 0.9f, 0}}};
    for (const Case& c : cases) {
        EXPECT_EQ(ThingUtil::getBodilySize(c.cid), c.size) << c.cid;
        EXPECT_EQ(ThingUtil::getBodilyCenter(c.cid), c.centre) << c.cid;
    }
    // With the table emptied, the old size can only come from a value kept since the first lookup.
    // Changing the table later therefore does not affect a cid already read.
    QOR_ConfigManager::getInstance().putTable("bodily", engine::Json::object());
    EXPECT_EQ(ThingUtil::getBodilySize("a"), (engine::Vector3{1, 3, 2}));
}

TEST_F(ThingUtilTest, BossHatePairsAreToldAndClosedOnTheHero) {
    QOR_ConfigManager::getInstance().putTable("dup_cfg", {{"5", {{"dup_type", 13}}}});
    GlobalVar::duplicateId = 5;
    auto hero = makeHero(100);
    events.clear();
    registry().SetBossHateId(0x1F, 100);
    registry().SetBossHateId(0x20, 100);
    registry().SetBossHateId(0x21, 7);
    // Gives boss 0x20 a new partner in place of 100, since a boss has one partner at a time. That
    // leaves 0x1F alone in the list for 100.
    registry().SetBossHateId(0x20, -1);
    // Shows the icon first, so that finding it hidden later proves the closing call did it.
    hero->SetBossHateImg(true);
    ASSERT_NE(hero->BossHateImg.get(), nullptr);
    EXPECT_TRUE(hero->BossHateImg->gameObject()->activeSelf());
    // Both ids are written in hex without padding, so 100 appears as 64. A negative id comes out
    // as its 64-bit pattern, which turns -1 into sixteen F digits.
    EXPECT_EQ(events[0], "DESTROY_OBJ|1F|64");
    EXPECT_EQ(events[3], "DESTROY_OBJ|20|FFFFFFFFFFFFFFFF");
    EXPECT_EQ(registry().GetHateIDByBossId(0x21), 7);
    // 0 is the answer for a boss without a pair.
    EXPECT_EQ(registry().GetHateIDByBossId(0x99), 0);
    EXPECT_EQ(registry().GetBossHateListByRoldId(100), std::vector<std::int64_t>{0x1F});
    registry().CloseAllBossHateIcom();
    EXPECT_FALSE(hero->BossHateImg->gameObject()->activeSelf());
    EXPECT_TRUE(registry().BossHateList.empty());
}

TEST_F(ThingUtilTest, IdsGivenAsTextAreParsedOrIgnored) {
    registry().addAnimal(monster(1234));
    EXPECT_NE(registry().getThingById("1234"), nullptr);
    // The whole text must be a decimal number: an empty string, trailing letters, a hex prefix and
    // a leading space are refused, as is a value too large for 64 bits.
    for (const char* bad : {"", "12x", "0x4D2", " 1234", "99999999999999999999"}) {
        EXPECT_EQ(registry().getThingById(bad), nullptr) << bad;
    }
    // Unlike the lookup above, this call reads hex: 4D2 is 4 * 256 + 13 * 16 + 2 = 1234. Sixteen F
    // digits are taken as the bit pattern of -1.
    registry().SetCannotCollectObjInHook("00000000000004D2");
    registry().SetCannotCollectObjInHook("FFFFFFFFFFFFFFFF");
    registry().SetCannotCollectObjInHook("not hex");
    // The same id as the first entry, only shorter and in lower case, so it must not be listed
    // twice.
    registry().SetCannotCollectObjInHook("4d2");
    EXPECT_EQ(registry().GetNotCollectObjList(), (std::vector<std::int64_t>{1234, -1}));
    registry().RemoveNotCollectObj("ffffffffffffffff");
    registry().RemoveNotCollectObj("zz");
    EXPECT_EQ(registry().GetNotCollectObjList(), std::vector<std::int64_t>{1234});
}

TEST_F(ThingUtilTest, EachValueVisitsPlayersAndOneThirteenthOfTheRest) {
    for (std::int64_t id : {3, 16, 17, -10, 29}) registry().addAnimal(monster(id));
    registry().addUser(player(5));
    std::vector<std::int64_t> seen;
    // Entities that are not players are visited if their id leaves the same remainder by 13 as the
    // number given: 3, 16 and 29 leave 3, while 17 leaves 4. Player 5 is visited whatever its
    // remainder.
    registry().map().eachValue([&](ThingPlayer& thing) { seen.push_back(thing.thingId()); }, 3);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::int64_t>{3, 5, 16, 29}));
    seen.clear();
    // The remainder keeps its sign, so -10 forms a group of its own and is not put together with
    // 3, 16 and 29.
    registry().map().eachValue([&](ThingPlayer& thing) { seen.push_back(thing.thingId()); }, -10);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::int64_t>{-10, 5}));
}

TEST_F(ThingUtilTest, BroadcastsSurviveEntitiesRemovingThemselves) {
    for (std::int64_t id : {1, 2, 3}) {
        auto record = monster(id);
        // Claims to be a player without having a player record, which makes the entity remove
        // itself during the shield update. The loop over the entities thus loses three of them
        // while it is running.
        record->kind = AnKind::PLAYER;
        registry().addAnimal(record);
    }
    registry().addAnimal(monster(4));
    registry().updateShieldState();
    EXPECT_EQ(ids(), std::vector<std::int64_t>{4});
    EXPECT_EQ(eventCount("DESTROY_OBJ"), 3);
}

TEST_F(ThingUtilTest, FollowersTakeTheirTypeAndTellTheirMaster) {
    auto masterRecord = player(50);
    registry().addUser(masterRecord);
    auto follower = [](std::int64_t id, std::int32_t type, std::int64_t master) {
        auto record = std::make_shared<PetData>();
        record->roleId = id;
        record->kind = AnKind::PET;
        record->followType(type);
        record->master_id(master);
        // Starts out false, so a true value afterwards must have been set by addPet.
        record->showShadow = false;
        return record;
    };
    struct Case {
        std::int32_t type;
        std::int64_t UsData::*field;
        std::int32_t ride;
    };
    // A pointer to member names the field in which the master's record keeps this type's id. For
    // type 3, follower 63 must end up in escort_id.
    const Case cases[] = {{1, &UsData::pet_id, 0},      {3, &UsData::escort_id, 1},
                          {4, &UsData::wuxia_id, 1},    {5, &UsData::faqi_id, 0},
                          {6, &UsData::lingshou_id, 0}, {7, &UsData::xianwa_id, 0}};
    for (const Case& c : cases) {
        auto record = follower(60 + c.type, c.type, 50);
        auto thing = registry().addPet(record);
        ASSERT_NE(thing, nullptr) << c.type;
        EXPECT_EQ((*masterRecord).*c.field, 60 + c.type) << c.type;
        EXPECT_EQ(thing->getRideState(), static_cast<RideState>(c.ride)) << c.type;
        EXPECT_EQ(record->showShadow, c.type == 4) << c.type;
    }
    // Types 2 and 8 are not accepted, and the caller gets null instead of an entity.
    EXPECT_EQ(registry().addPet(follower(70, 2, 50)), nullptr);
    EXPECT_EQ(registry().addPet(follower(71, 8, 50)), nullptr);
    // A master not yet registered is left alone; the follower still comes.
    EXPECT_NE(registry().addPet(follower(72, 1, 999)), nullptr);
    // Still 60 + 1 from the first case: follower 72 has the same type, but its master is a
    // different id.
    EXPECT_EQ(masterRecord->pet_id, 61);
}

TEST_F(ThingUtilTest, GuildWarCollectPointsShowTheCampModels) {
    QOR_ConfigManager::getInstance().putTable("dup_cfg", {{"77", {{"dup_type", 15}}}});
    GlobalVar::duplicateId = 77;
    struct Case {
        std::int32_t camp;
        const char* cid;
    };
    // Camps 1 and 2 have both cid and srcCid overwritten with the camp's model. Camp 3 has none,
    // so its record keeps "c" and "old".
    const Case cases[] = {{1, "13"}, {2, "12"}, {3, "c"}};
    std::int64_t id = 1;
    for (const Case& c : cases) {
        auto record = std::make_shared<SceneObjData>();
        record->roleId = id++;
        record->camp_id(c.camp);
        record->cid("c");
        record->srcCid("old");
        auto thing = registry().addCollectThing(record);
        EXPECT_EQ(record->cid(), c.cid) << c.camp;
        EXPECT_EQ(record->srcCid(), c.camp == 3 ? "old" : c.cid) << c.camp;
    }
}

TEST_F(ThingUtilTest, HpChangesReachTheScriptsTheTargetBarAndTheHero) {
    auto heroRecord = std::make_shared<RoleData>();
    heroRecord->roleId = 100;
    heroRecord->kind = AnKind::PLAYER;
    heroRecord->fight_state = 1;
    GlobalVar::roleId = 100;
    PlayerData::getInstance().data(heroRecord);
    // The hero is assembled by hand so that the counting class takes the place of the usual one.
    // Its id and record are made known first, since the hp rule has to recognise it as the hero.
    auto hero = std::make_shared<CountingHero>();
    hero->data(heroRecord);
    registry().add(hero);
    events.clear();

    auto record = monster(7);
    record->nickname("Wolf");
    record->lvl(12);
    record->maxHp(50);
    // Registered only after the name, level and maximum are filled in, so that the hp change below
    // sends one event carrying complete values.
    auto wolf = registry().addAnimal(record);
    record->hp(30);
    EXPECT_EQ(events, std::vector<std::string>{"ON_MONSTER_HP|30|50|2|m1|1|7|Wolf|0|12"});
    ASSERT_NE(wolf->headContainer.get(), nullptr);
    // A little monster shows no head until it is selected.
    EXPECT_FALSE(wolf->headContainer->activeSelf());

    PlayerData::getInstance().setSelectedId(7);
    // The selection is in place before this change, so it also updates the bar: 20 of 50 gives a
    // fill of 0.4.
    record->hp(20);
    EXPECT_TRUE(wolf->headContainer->activeSelf());
    EXPECT_TRUE(wolf->titleText->gameObject()->activeSelf());
    EXPECT_TRUE(wolf->hpObj->activeSelf());
    EXPECT_FLOAT_EQ(wolf->hpNow->fillAmount(), 0.4f);

    // A value below zero does not force the state, but reaching exactly 0 does.
    heroRecord->hp(-5);
    EXPECT_EQ(hero->forced, 0);
    heroRecord->hp(0);
    EXPECT_EQ(hero->forced, 1);
    // A record without an entity tells nobody.
    auto stray = monster(8);
    events.clear();
    stray->hp(3);
    EXPECT_TRUE(events.empty());
}

TEST_F(ThingUtilTest, AnAttackNamesItsEntities) {
    auto wolf = registry().addAnimal(monster(7));
    QOR_AttackVO attack;
    attack.attacker = 7;
    attack.target = 8;
    EXPECT_EQ(attack.attackPlayer(), wolf);
    // Nothing is registered under id 8, so the attack answers null for that side instead of
    // failing.
    EXPECT_EQ(attack.targetPlayer(), nullptr);
}

TEST_F(ThingUtilTest, ResetActionPlaysEveryCurrentActionAgain) {
    auto states = std::make_shared<int>(0);
    struct CountingUser : UserPlayer {
        // A local class cannot use the test's local variables, so the counter is passed in and
        // shared with the test.
        explicit CountingUser(std::shared_ptr<int> count) : count(std::move(count)) {}
        void setState(bool force) override { *count += force ? 1 : 0; }
        std::shared_ptr<int> count;
    };
    auto user = std::make_shared<CountingUser>(states);
    user->data(player(2));
    registry().add(user);
    auto wolf = registry().addAnimal(monster(1));
    loadBodies();
    animate(*wolf);
    wolf->forceUpdate(1, false, -1, 0, false);
    const auto writes = wolf->animationControl()->bodyWrites;
    // Taken after loading, because forced state calls may have happened by then. Only the increase
    // caused by resetAction counts.
    const int applied = *states;
    registry().resetAction();
    // The two kinds are replayed by different routes: the animal writes its body animation once
    // more and stays in action 1, while the user gets a forced setState.
    EXPECT_EQ(wolf->animationControl()->bodyWrites, writes + 1);
    EXPECT_EQ(wolf->curAction(), 1);
    EXPECT_EQ(*states, applied + 1);
}

}  // namespace
