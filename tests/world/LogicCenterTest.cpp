/*
 * Sends server packets to LogicCenter through MessageDispatcher and checks the records, live
 * entities, globals and events they lead to. A Packet is an identifier followed by its body; raw()
 * and script() send it under the two gateway protocols. An actor starts as a pending record in
 * m_dicPreCreateData, is queued by the end of sync and becomes a live entity in ThingUtil on a
 * later tick, so tests choose how far to take it. Positions and speeds travel as hundredths. The
 * handlers exist only between Init() and Uninit(), so Init() has to come before any packet.
 */
#include <gtest/gtest.h>

#include "entities/hero/QOR_WaitArriveAction.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/AppFacade.h"
#include "entities/EntityFixture.h"
#include "entities/player/UserPlayer.h"
#include "entities/records/MonsterData.h"
#include "entities/records/PetData.h"
#include "entities/records/SceneObjData.h"
#include "entities/world_objects/NpcPlayer.h"
#include "interp/host/ScriptManager.h"
#include "net/MessageDispatcher.h"
#include "resources/GameConfigParams.h"
#include "support/TestPackWriter.h"
#include "world/DupType.h"
#include "world/LogicCenter.h"

namespace {

using P = Logic2CltProtocol;

// A packet under construction: the identifier first, then the body as the server writes it.
struct Packet {
    explicit Packet(std::uint16_t id) { buffer.WriteUShort(id); }
    explicit Packet(P id) : Packet(static_cast<std::uint16_t>(id)) {}
    // The writers return the packet so that a body can be chained in field order. Values are cut
    // to the field's width: -1 goes out as the byte 255, and the reader has to restore the sign.
    Packet& i8(std::int32_t v) { return buffer.WriteByte(static_cast<std::uint8_t>(v)), *this; }
    Packet& u16(std::int32_t v) { return buffer.WriteUShort(static_cast<std::uint16_t>(v)), *this; }
    Packet& i32(std::int64_t v) { return buffer.WriteInt(static_cast<std::int32_t>(v)), *this; }
    Packet& i64(std::int64_t v) { return buffer.WriteLong(v), *this; }
    // A 16-bit byte count comes before the characters, with no terminator: "Lin" is the count 3
    // and three bytes.
    Packet& text(const std::string& s) {
        u16(static_cast<std::int32_t>(s.size()));
        for (char c : s) buffer.WriteByte(static_cast<std::uint8_t>(c));
        return *this;
    }
    // Sent through the dispatcher from a temporary or a chain.
    mutable ByteBuffer buffer;
};

class LogicCenterTest : public entities::EntityTest {
  protected:
    // The order matters: shared state is cleared, the configuration and an empty hero record are
    // put in place, and Init() registers the handlers last, so that the first packet finds all of
    // it ready.
    void SetUp() override {
        EntityTest::SetUp();
        resetSync();
        TestPackWriter writer;
        writer.add("common_cfg", R"({"base_speed": {"value": 100}})");
        const engine::Bytes pack = writer.pack();
        QOR_ConfigManager::getInstance().packArrived(&pack);
        PlayerData::getInstance().data(std::make_shared<RoleData>());
        center().Init();
    }
    void TearDown() override {
        resetSync();
        EntityTest::TearDown();
    }
    // Runs both before and after a test, so that registrations, the script manager and parameters
    // set by one test cannot reach the next.
    static void resetSync() {
        LogicCenter::reset();
        MessageDispatcher::reset();
        AppFacade::reset();
        ScriptManager::Install(nullptr);
        GameConfigParams::reset();
    }
    static LogicCenter& center() { return LogicCenter::Instance(); }

    static void raw(const Packet& packet) {
        MessageDispatcher::Dispatch(1, Gate2CltProtocol::eRawPacket, packet.buffer);
    }
    static void script(const Packet& packet) {
        MessageDispatcher::Dispatch(1, Gate2CltProtocol::eLuaPacket, packet.buffer);
    }
    // The fixed numbers come back in the expectations: level 12, speed 250 read as 2.5, and camp 3
    // in the last byte. The default direction (1, 0) means 0 degrees, and configId becomes the
    // record's cid.
    static void describe(std::int64_t id, std::int32_t kind, std::int32_t dx = 1,
                         std::int32_t dy = 0, std::int32_t configId = 0) {
        raw(Packet(P::eActorDesc)
                .i64(id)
                .i8(kind)
                .i8(0)
                .u16(12)
                .u16(250)
                .i32(configId)
                .i8(dx)
                .i8(dy)
                .i8(0)
                .i8(3));
    }
    // Takes the record out of the pending ones and queues it for creation; no entity exists until
    // later ticks.
    static void endSync(std::int64_t id) { raw(Packet(P::eSyncDataEnd).i64(id)); }
    // Coordinates are hundredths, so 1200 and 1000 mean the point (12, 10).
    static void place(std::int64_t id, std::int32_t x, std::int32_t y) {
        raw(Packet(P::eCreateStaticActor).i64(id).i32(x).i32(y));
    }
    // Described, placed and created: a live entity at (x, y) / 100.
    std::shared_ptr<ThingPlayer> live(std::int64_t id, std::int32_t kind, std::int32_t x = 0,
                                      std::int32_t y = 0) {
        // The position is sent while the record is still pending, so the entity is created in the
        // right place. The ticks after endSync() give the queue time to create it; callers check
        // the result for null.
        describe(id, kind);
        place(id, x, y);
        endSync(id);
        tick(4);
        return ThingUtil::instance().getThingById(id);
    }
    // The header is a 16-bit zero, the command byte and the actor's id; the value follows with no
    // length, so its width must be the one the command reads.
    static void updateDesc(std::int32_t cmd, std::int64_t id, const Packet& value) {
        Packet packet(P::eUpdateDesc);
        packet.u16(0).i8(cmd).i64(id);
        packet.buffer.WriteByteBuffer(value.buffer);
        raw(packet);
    }
    // The value of an update, without the identifier a Packet starts with.
    static Packet value() {
        Packet packet(0);
        packet.buffer.Reset();
        return packet;
    }
};

TEST_F(LogicCenterTest, DescriptionAbilityAndEndOfSyncMakeOneEntityOnALaterTick) {
    // Direction (0, 1) is read back as 90 degrees, and configuration id 1001 as the text cid
    // "1001".
    describe(40, AnKind::MONSTER, 0, 1, 1001);
    // After the id come the hp of 77, the count 4 and that many attributes, then the fight power
    // 5555. Attributes are indexed from 0, so index 2 holds 3; the fourth one, 900, is read back
    // as maxHp.
    raw(Packet(P::eAbility)
            .u16(0)
            .i8(0)
            .i64(40)
            .i32(77)
            .i8(4)
            .i32(1)
            .i32(2)
            .i32(3)
            .i32(900)
            .i32(5555));
    endSync(40);
    // Between the end of sync and the next ticks the actor is in neither place: no longer pending,
    // not yet live.
    EXPECT_TRUE(center().m_dicPreCreateData.empty());
    EXPECT_TRUE(ThingUtil::instance().getAllThings().empty());
    tick(4);
    ASSERT_EQ(ThingUtil::instance().getAllThings().size(), 1u);
    const auto record =
        std::dynamic_pointer_cast<MonsterData>(ThingUtil::instance().getThingById(40)->data());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->AnData::lvl(), 12);
    EXPECT_DOUBLE_EQ(record->spd(), 2.5);
    EXPECT_EQ(record->dir, 90);
    EXPECT_EQ(record->camp_id(), 3);
    EXPECT_EQ(record->cid(), "1001");
    EXPECT_EQ(record->hp(), 77);
    EXPECT_EQ(record->getAttrValue(2), 3);
    EXPECT_EQ(record->maxHp(), 900);
    EXPECT_EQ(record->fightPower, 5555);
}

TEST_F(LogicCenterTest, PendingRecordsTakeTheClassOfTheirKind) {
    describe(1, AnKind::PLAYER);
    describe(2, AnKind::MONSTER);
    describe(4, AnKind::SCENE_OBJ);
    describe(7, AnKind::PET);
    describe(3, AnKind::NPC);
    describe(5, AnKind::COLLECT);
    auto& pending = center().m_dicPreCreateData;
    EXPECT_NE(std::dynamic_pointer_cast<UsData>(pending.at(1)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<MonsterData>(pending.at(2)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<SceneObjData>(pending.at(4)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<PetData>(pending.at(7)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<MonsterData>(pending.at(3)), nullptr);
    // Monsters and NPCs share MonsterData, so only `kind` tells them apart.
    EXPECT_EQ(pending.at(3)->kind, AnKind::NPC);
    // This kind has no record class: the description is logged once and leaves nothing pending.
    EXPECT_EQ(pending.count(5), 0u);
    EXPECT_EQ(logged("has no record class"), 1);
    for (const auto& [id, record] : pending) EXPECT_EQ(record->roleId, id);
}

TEST_F(LogicCenterTest, AnNpcOfTheServerBecomesALivingNpcAtItsPlace) {
    const auto npc = std::dynamic_pointer_cast<NpcPlayer>(live(60, AnKind::NPC, 1200, 1000));
    ASSERT_NE(npc, nullptr);
    EXPECT_EQ(npc->data()->kind, AnKind::NPC);
    EXPECT_EQ(npc->currentPoint(), (engine::Vector2{12, 10}));
    // live() sends no ability packet, yet the NPC must not start with an hp of 0.
    EXPECT_EQ(std::dynamic_pointer_cast<AnData>(npc->data())->hp(), 1);
}

TEST_F(LogicCenterTest, ASecondDescriptionFillsTheSamePendingRecord) {
    describe(9, AnKind::MONSTER, 1, 0);
    const std::shared_ptr<AnData> first = center().getActorData(9);
    // The kind differs on purpose. The record object stays the one made for a monster, and only
    // its contents change: the direction goes from 0 to 180.
    describe(9, AnKind::PLAYER, -1, 0);
    EXPECT_EQ(center().getActorData(9), first);
    EXPECT_EQ(first->dir, 180);
}

TEST_F(LogicCenterTest, DirectionBytesGiveWholeDegreesCounterClockwise) {
    struct Case {
        std::int32_t x, y, degrees;
    };
    // The bytes are signed and the result lies in a full turn: (0, -1) arrives as 0 and 255 and
    // must give 270, not -90. (1, 1) shows that only the angle counts, not the length.
    for (const Case& c :
         {Case{1, 0, 0}, Case{0, 1, 90}, Case{-1, 0, 180}, Case{0, -1, 270}, Case{1, 1, 45}}) {
        // Actor 3 is pending from the first round on, so each description overwrites the direction
        // left by the one before.
        describe(3, AnKind::MONSTER, c.x, c.y);
        EXPECT_EQ(center().getActorData(3)->dir, c.degrees) << c.x << "," << c.y;
    }
}

TEST_F(LogicCenterTest, RecordLookupPrefersHeroThenPendingThenLiveThenQueued) {
    raw(Packet(P::eSyncSelfGlobalId).i64(500));
    EXPECT_EQ(center().localPlayerId, 500);
    EXPECT_EQ(GlobalVar::roleId, 500);
    EXPECT_EQ(PlayerData::getInstance().data()->roleId, 500);
    // The hero's record is found by its id although no description was ever sent for it.
    EXPECT_EQ(center().getActorData(500), PlayerData::getInstance().data());

    const auto monster = live(60, AnKind::MONSTER);
    ASSERT_NE(monster, nullptr);
    EXPECT_EQ(center().getActorData(60), monster->data());
    describe(61, AnKind::MONSTER);
    // No tick follows, so record 61 has left the pending ones and waits in the delay list, the
    // last place the lookup searches.
    endSync(61);
    EXPECT_EQ(center().getActorData(61), ThingUtil::instance().getInDelayList(61));
    EXPECT_EQ(center().getActorData(62), nullptr);
}

TEST_F(LogicCenterTest, EndOfSyncAndDestructionOfUnknownOrQueuedActors) {
    // Actor 70 was never described, so there is nothing to queue and no entity may appear.
    endSync(70);
    describe(71, AnKind::MONSTER);
    endSync(71);
    // Arrives while 71 is still queued and must cancel its creation.
    raw(Packet(P::eDestroyActor).i64(71));
    // A pending record is untouched by a destruction.
    describe(72, AnKind::MONSTER);
    raw(Packet(P::eDestroyActor).i64(72));
    // Three times the four ticks live() waits, so an actor that was wrongly kept would have
    // appeared by now.
    tick(12);
    EXPECT_TRUE(ThingUtil::instance().getAllThings().empty());
    EXPECT_EQ(center().m_dicPreCreateData.count(72), 1u);
}

TEST_F(LogicCenterTest, DestroyingALiveActorQueuesItsRemoval) {
    ASSERT_NE(live(80, AnKind::MONSTER), nullptr);
    raw(Packet(P::eDestroyActor).i64(80));
    // Removal goes through a queue as well, so the entity is looked up only after some ticks.
    tick(3);
    EXPECT_EQ(ThingUtil::instance().getThingById(80), nullptr);
}

TEST_F(LogicCenterTest, AppearanceOfAnotherPlayerFillsItsRecord) {
    describe(90, AnKind::PLAYER);
    // The numbers sent all differ, so a field read from the wrong offset would show up below. Two
    // results are not plain copies: fight_state is derived as 1, and of the clothes value
    // 0x100000033 only 0x33 is kept, without bit 32.
    raw(Packet(P::ePlayerExtDesc)
            .i64(90)
            .i32(102)
            .i32(7)
            .i32(0)
            .i32(4)
            .i8(2)
            .i64(11)
            .i64(12)
            .i8(5)
            .i64(0x100000033)
            .i32(8)
            .i32(3)
            .i32(6)
            .i32(21)
            .i32(16));
    const auto record = std::dynamic_pointer_cast<UsData>(center().getActorData(90));
    EXPECT_EQ(record->mountsData, 102);
    EXPECT_EQ(record->wingId(), 7);
    EXPECT_EQ(record->fight_state, 1);
    EXPECT_EQ(record->pk_state, 2);
    EXPECT_EQ(record->guildId, 11u);
    EXPECT_EQ(record->teamId, 12u);
    EXPECT_EQ(record->titleId, 5);
    EXPECT_EQ(record->clotheId, 0x33);
    EXPECT_EQ(record->morvathId(), 8);
    EXPECT_EQ(record->xianwuStage, 3);
    EXPECT_EQ(record->pk_num, 6u);
    EXPECT_EQ(record->serverId, 21);
    EXPECT_EQ(record->halo_id, 16);

    // A monster's record is left alone.
    describe(91, AnKind::MONSTER);
    // The id is known but belongs to a monster, so the packet must not be applied to its record.
    raw(Packet(P::ePlayerExtDesc).i64(91).i32(102));
    EXPECT_EQ(center().getActorData(91)->fight_state, 0);
}

TEST_F(LogicCenterTest, SceneObjectDetailsByTheirSubType) {
    // Moves the clock off zero. At time 0 an absolute protection end could not be told from the 30
    // seconds that are sent.
    engine::Time::advanceManualClock(10);
    engine::MainLoop::runFrame();
    const double now = engine::Time::time();
    ASSERT_GT(now, 0);
    describe(100, AnKind::SCENE_OBJ);
    // The byte before the id is the sub-type and decides how the rest is read. For 1, a drop, that
    // is the owner flag 16, the amount 4, 30 seconds of protection and the owner's id 77.
    raw(Packet(P::eSceneObjExtDesc).u16(0).i8(1).i64(100).i32(16).u16(4).u16(30).i64(77));
    const auto drop = std::dynamic_pointer_cast<SceneObjData>(center().getActorData(100));
    EXPECT_EQ(drop->subType, ActorSceneObjType::eDrop);
    EXPECT_EQ(drop->ownerFlag, 16u);
    EXPECT_EQ(drop->amount, 4);
    // The packet carries a duration, while the record keeps the moment at which the protection
    // ends.
    EXPECT_FLOAT_EQ(drop->protectTime, static_cast<float>(now + 30));
    EXPECT_EQ(drop->ownerCharId, 77);

    describe(101, AnKind::SCENE_OBJ);
    // Sub-type 0 is a gate, and its body is just the target point in hundredths: 1250 and -300
    // give (12.5, -3).
    raw(Packet(P::eSceneObjExtDesc).u16(0).i8(0).i64(101).i32(1250).i32(-300));
    const auto gate = std::dynamic_pointer_cast<SceneObjData>(center().getActorData(101));
    EXPECT_FLOAT_EQ(gate->gateTargetPx, 12.5f);
    EXPECT_FLOAT_EQ(gate->gateTargetPy, -3);
}

TEST_F(LogicCenterTest, FollowerDetailsByFollowType) {
    describe(110, AnKind::PET, 1, 0, 4321);
    // Follow type 4, master 500, mount shape 31, wing 33 and colour 9 come from this body. The
    // beast id 4321 does not: it is the configuration id of the description, which therefore has
    // to arrive first.
    raw(Packet(P::eFollowerExtDesc).i64(110).i8(4).i64(500).i32(31).i32(32).i32(33).i32(9));
    const auto sword = std::dynamic_pointer_cast<PetData>(center().getActorData(110));
    EXPECT_EQ(sword->followType(), 4);
    EXPECT_EQ(sword->master_id(), 500);
    EXPECT_EQ(sword->beast_id(), 4321);
    EXPECT_EQ(sword->category(), "roles/hero");
    EXPECT_EQ(sword->colorId, 9);
    EXPECT_EQ(sword->mount_shape(), 31);
    EXPECT_EQ(sword->mountType(), 41);
    ASSERT_NE(sword->wingData(), nullptr);
    EXPECT_EQ(sword->wingData()->wingId(), 33);

    // No configuration id: no decimal cid, so no beast.
    describe(111, AnKind::PET);
    // Type 6 takes its body from roles/pet, where type 4 used roles/hero. The missing id is logged
    // and leaves the beast id at 0 instead of failing.
    raw(Packet(P::eFollowerExtDesc).i64(111).i8(6).i64(500).i32(0).i32(0).i32(0).i32(0));
    const auto beast = std::dynamic_pointer_cast<PetData>(center().getActorData(111));
    EXPECT_EQ(beast->beast_id(), 0);
    EXPECT_EQ(beast->category(), "roles/pet");
    EXPECT_EQ(logged("has no numeric cid"), 1);
}

TEST_F(LogicCenterTest, TruncatedBodiesReadAsZeroes) {
    describe(120, AnKind::MONSTER);
    // The count announces 40 attributes but the body ends there. The hp of 50 was read before the
    // end and is kept; the missing values read as zero, hence the maxHp of 0.
    raw(Packet(P::eAbility).u16(0).i8(0).i64(120).i32(50).i8(40));
    EXPECT_EQ(center().getActorData(120)->hp(), 50);
    EXPECT_EQ(center().getActorData(120)->maxHp(), 0);
    raw(Packet(P::eActorDesc).i64(121));
    raw(Packet(P::eUpdateDesc));
    raw(Packet(P::eFollowerExtDesc));
    // These are 120 and 121: a description cut off after its id still makes a record, while the
    // two empty bodies add none.
    EXPECT_EQ(center().m_dicPreCreateData.size(), 2u);
}

// Read as zeros these two would make hero 0 or enter scene 0: they are dropped instead.
TEST_F(LogicCenterTest, ShortSelfIdAndSceneSwitchBodiesAreDropped) {
    raw(Packet(P::eSyncSelfGlobalId).i64(500));
    // Starts from a scene other than 0, so that a switch wrongly carried out would be visible in
    // the record.
    PlayerData::getInstance().data()->scene_id = 8;
    int changes = 0;
    MsgUtil::addEventListener(
        "sceneChanged", MsgUtil::funcDelegate::withKey(engine::DelegateKey::named(this, "scene"),
                                                       [&changes](const std::any&) { ++changes; }));
    raw(Packet(P::eSyncSelfGlobalId).i32(7));
    script(Packet(static_cast<std::uint16_t>(Logic2CltRpcMsg::SwitchScene)).i32(9).i32(0).i32(1));
    EXPECT_EQ(GlobalVar::roleId, 500);
    EXPECT_EQ(PlayerData::getInstance().data()->roleId, 500);
    EXPECT_EQ(PlayerData::getInstance().data()->scene_id, 8);
    EXPECT_EQ(changes, 0);
    // A single i32 gives 4 bytes where the 64-bit id needs 8; three give 12 where the switch needs
    // four of them, 16.
    EXPECT_EQ(logged("self global id: body of 4 bytes, 8 needed"), 1);
    EXPECT_EQ(logged("scene switch: body of 12 bytes, 16 needed"), 1);
}

TEST_F(LogicCenterTest, RegistrationLeavesHotFixIdsToTheHotFixAndUninitRemovesAll) {
    // An entry in this list says that the hot fix handles the message, so LogicCenter must not
    // register a handler for it.
    ScriptManager::Instance().m_netActionList[static_cast<std::int32_t>(P::eCreateStaticActor)] =
        true;
    // SetUp already registered a handler for this message, before the list had the entry, so
    // running Init() again must also take that one back.
    center().Init();
    center().Init();
    describe(130, AnKind::MONSTER);
    place(130, 500, 500);
    // 5 would mean that LogicCenter's own handler had still run.
    EXPECT_FLOAT_EQ(center().getActorData(130)->px, 0);
    // Registered once although Init ran twice.
    raw(Packet(P::eQiPao).i64(130).i32(4));
    EXPECT_EQ(eventCount("BOSS_POP_TALK|130|4"), 1);

    // Both protocols are tried afterwards, a raw description and a script scene switch, and
    // neither may leave a trace.
    center().Uninit();
    describe(131, AnKind::MONSTER);
    script(Packet(static_cast<std::uint16_t>(Logic2CltRpcMsg::SwitchScene))
               .i32(3)
               .i32(0)
               .i32(0)
               .i32(0));
    EXPECT_EQ(center().getActorData(131), nullptr);
    EXPECT_EQ(PlayerData::getInstance().data()->scene_id, 0);
}

TEST_F(LogicCenterTest, LoginLogsOnlyTheNameAndEdition) {
    // The platform completes an account name that has no edition: "hero" becomes "hero&ios", while
    // "hero&cn" keeps its own.
    GameConfigParams::setParam("platform", "ios");
    center().login("hero", "s3cret");
    center().login("hero&cn", "s3cret");
    EXPECT_EQ(eventCount("START_LOGIN|hero&ios|s3cret"), 1);
    EXPECT_EQ(eventCount("START_LOGIN|hero&cn|s3cret"), 1);
    EXPECT_EQ(logged("LogicCenter.login:hero   ios"), 1);
    // The password belongs in the login event but must not show up in any log line.
    EXPECT_EQ(logged("s3cret"), 0);
}

class SwitchSceneTest : public LogicCenterTest {
  protected:
    // The arrival point is fixed: 1050 and -250 are hundredths and mean (10.5, -2.5).
    void switchTo(std::int32_t scene, std::int32_t dungeon) {
        script(Packet(static_cast<std::uint16_t>(Logic2CltRpcMsg::SwitchScene))
                   .i32(scene)
                   .i32(dungeon)
                   .i32(1050)
                   .i32(-250));
    }
};

TEST_F(SwitchSceneTest, TheHeroRecordAndGlobalsFollowTheSwitch) {
    int changes = 0;
    MsgUtil::addEventListener(
        "sceneChanged", MsgUtil::funcDelegate::withKey(engine::DelegateKey::named(this, "scene"),
                                                       [&changes](const std::any&) { ++changes; }));
    switchTo(8, 0);
    const auto& hero = PlayerData::getInstance().data();
    // The packet carries neither a direction nor hp; the 30 here and the two values of 100 below
    // are not read from it.
    EXPECT_EQ(hero->dir, 30);
    EXPECT_FLOAT_EQ(hero->px, 10.5f);
    EXPECT_FLOAT_EQ(hero->py, -2.5f);
    EXPECT_EQ(hero->scene_id, 8);
    EXPECT_EQ(hero->hp(), 100);
    EXPECT_EQ(hero->maxHp(), 100);
    // The global scene id and the one in the hero's record have to change together.
    EXPECT_EQ(GlobalVar::sceneId, 8);
    EXPECT_EQ(changes, 1);
}

TEST_F(SwitchSceneTest, TheDungeonDecidesStopBodyFlagsAndTheAutomaticBattle) {
    struct Case {
        std::int32_t from, to;
        bool keepsWalk, arena, killBattle, hooking;
    };
    const auto hero = makeHero(500);
    // 0 stands for being outside a dungeon. 0->0 is the one row without a change of dungeon and
    // the one that keeps the walk; 41 raises the arena flag, 42 the kill-battle flag, and leaving
    // to 0 clears both.
    for (const Case& c :
         {Case{0, 0, true, false, false, false}, Case{0, 41, false, true, false, true},
          Case{41, 42, false, false, true, true}, Case{42, 0, false, false, false, false}}) {
        GlobalVar::duplicateId = c.from;
        // The action, the hunting point and the boss-hate entry are set again in each round,
        // because the previous switch may have cleared them.
        hero->_actionVo = std::make_shared<QOR_WaitArriveAction>(nullptr);
        // A cleared hunting point reads as infinity, so the finite (1, 1) shows whether the switch
        // cleared it.
        HookControl::Instance().SetDupHookPos(1, 1);
        ThingUtil::instance().SetBossHateId(900, 500);
        switchTo(8, c.to);
        const std::string name = std::to_string(c.from) + "->" + std::to_string(c.to);
        EXPECT_EQ((hero->_actionVo != nullptr), c.keepsWalk) << name;
        EXPECT_EQ(GlobalVar::duplicateId, c.to) << name;
        EXPECT_EQ(PlayerData::getInstance().data()->duplicateId, c.to) << name;
        EXPECT_EQ(GlobalVar::isArenaFighting, c.arena) << name;
        EXPECT_EQ(GlobalVar::isKillBattleFighting, c.killBattle) << name;
        // In a dungeon the hunting point is cleared; outside, the boss-hate icons close.
        EXPECT_EQ(std::isinf(HookControl::Instance().dupHookPos.x), c.hooking) << name;
        EXPECT_EQ(ThingUtil::instance().BossHateList.empty(), !c.hooking) << name;
    }
}

TEST_F(SwitchSceneTest, DungeonMonsterPositionBecomesTheHuntingPoint) {
    // Sent as a script message like the scene switch, again in hundredths: 1250 and -50 become
    // (12.5, -0.5).
    script(
        Packet(static_cast<std::uint16_t>(Logic2CltRpcMsg::SyncDupMonsterPos)).i32(1250).i32(-50));
    EXPECT_FLOAT_EQ(HookControl::Instance().dupHookPos.x, 12.5f);
    EXPECT_FLOAT_EQ(HookControl::Instance().dupHookPos.y, -0.5f);
}

// ---- movement

TEST_F(LogicCenterTest, WalksReachLiveEntitiesOrThePendingRecord) {
    raw(Packet(P::eSyncSelfGlobalId).i64(500));
    const auto hero = makeHero(500);
    const auto monster = std::dynamic_pointer_cast<AnimalPlayer>(live(140, AnKind::MONSTER));
    ASSERT_NE(monster, nullptr);
    // The body holds the start, the target and the speed. Only the target enters the path: 300 and
    // 400 become the single point (3, 4), and the speed of 300 becomes 3.
    raw(Packet(P::eMoveBegin).i64(140).i32(0).i32(0).i32(300).i32(400).u16(300));
    ASSERT_EQ(monster->walkPath.size(), 1u);
    EXPECT_FLOAT_EQ(monster->walkPath[0].x, 3);
    EXPECT_FLOAT_EQ(monster->walkPath[0].y, 4);
    EXPECT_DOUBLE_EQ(monster->anData()->spd(), 3);

    // The hero is left out only for move begin (and move end).
    raw(Packet(P::eMoveBegin).i64(500).i32(0).i32(0).i32(300).i32(400).u16(300));
    EXPECT_TRUE(hero->walkPath.empty());
    // This message has no start point, so the target (7, 8) follows the id directly.
    raw(Packet(P::eChangePath).i64(500).i32(700).i32(800).u16(100));
    ASSERT_EQ(hero->walkPath.size(), 1u);
    EXPECT_FLOAT_EQ(hero->walkPath[0].x, 7);
    // Here a start point comes first again. The new target replaces the old path instead of being
    // added to it, so index 0 is now x = 9.
    raw(Packet(P::eChangeDirction).i64(140).i32(1).i32(2).i32(900).i32(100).u16(100));
    EXPECT_FLOAT_EQ(monster->walkPath[0].x, 9);

    describe(141, AnKind::MONSTER);
    place(141, 100, 200);
    raw(Packet(P::eMoveBegin).i64(141).i32(0).i32(0).i32(300).i32(400).u16(200));
    // A pending record keeps one walk, so this second one replaces the first. It starts at the
    // placed position (1, 2), not at the (0, 0) both packets send, and ends at (5, 6) with speed
    // 4.
    raw(Packet(P::eMoveBegin).i64(141).i32(0).i32(0).i32(500).i32(600).u16(400));
    const PreWalkData walk = center().getActorData(141)->m_PreWalkData.value();
    EXPECT_EQ(walk.globalId, 141);
    EXPECT_FLOAT_EQ(walk.sx, 1);
    EXPECT_FLOAT_EQ(walk.sy, 2);
    EXPECT_FLOAT_EQ(walk.dx, 5);
    EXPECT_FLOAT_EQ(walk.dy, 6);
    EXPECT_DOUBLE_EQ(walk.speed, 4);
}

TEST_F(LogicCenterTest, MoveEndCorrectsOnlyFromATenthOfASquaredUnit) {
    struct Case {
        std::int32_t x;
        float expected;
    };
    // Both rows start at x = 1. The server's 1.3 is off by 0.3, squared 0.09, which is below 0.1,
    // so the entity stays. 1.4 is off by 0.4, squared 0.16, so it is moved there.
    for (const Case& c : {Case{130, 1.0f}, Case{140, 1.4f}}) {
        const auto monster = live(150, AnKind::MONSTER, 100, 0);
        ASSERT_NE(monster, nullptr);
        // Both rounds use actor 150, so its position is set by hand to give each the same start.
        monster->setPosPoint(1, 0);
        raw(Packet(P::eMoveEnd).i64(150).i32(c.x).i32(0).u16(0));
        EXPECT_FLOAT_EQ(monster->currentPoint().x, c.expected) << c.x;
    }
}

TEST_F(LogicCenterTest, StopAndPositionMessages) {
    const auto monster = std::dynamic_pointer_cast<AnimalPlayer>(live(160, AnKind::MONSTER));
    // Gives the stop message a walk to end; otherwise the empty path below would prove nothing.
    monster->walking({{5, 5}});
    raw(Packet(P::eStopMove).i64(160).i32(250).i32(350));
    EXPECT_TRUE(monster->walkPath.empty());
    EXPECT_FALSE(monster->actionControl.isDoingAction(ActionSlot::STATE_MOVE));
    EXPECT_FLOAT_EQ(monster->currentPoint().x, 2.5f);
    raw(Packet(P::eSetPos).i64(160).i32(-100).i32(50));
    EXPECT_FLOAT_EQ(monster->currentPoint().x, -1);
    EXPECT_FLOAT_EQ(monster->currentPoint().y, 0.5f);

    describe(161, AnKind::MONSTER);
    // Actor 161 has no entity yet, so the position goes to its pending record, from which the
    // entity is made later.
    raw(Packet(P::eSetPos).i64(161).i32(300).i32(-400));
    EXPECT_FLOAT_EQ(center().getActorData(161)->px, 3);
    EXPECT_FLOAT_EQ(center().getActorData(161)->py, -4);
}

// ---- description updates

TEST_F(LogicCenterTest, UpdatesReachPendingRecords) {
    // No end of sync follows, so the updates below have to reach the record itself, without an
    // entity.
    describe(170, AnKind::PLAYER);
    // The commands read values of different widths: this speed is 32 bits in hundredths, 150 for
    // 1.5, while others take text, one byte or 64 bits.
    updateDesc(100, 170, value().i32(150));
    updateDesc(102, 170, value().text("Lin"));
    updateDesc(105, 170, value().i8(2));
    updateDesc(106, 170, value().i64(77));
    updateDesc(107, 170, value().i64(78));
    updateDesc(108, 170, value().i32(9));
    updateDesc(110, 170, value().text("Guild"));
    updateDesc(111, 170, value().text("Mate"));
    updateDesc(112, 170, value().i32(4));
    updateDesc(14, 170, value().i32(33));
    const auto record = std::dynamic_pointer_cast<UsData>(center().getActorData(170));
    EXPECT_DOUBLE_EQ(record->spd(), 1.5);
    EXPECT_EQ(record->nickname(), "Lin");
    EXPECT_EQ(record->pk_state, 2);
    EXPECT_EQ(record->guildId, 77u);
    EXPECT_EQ(record->teamId, 78u);
    EXPECT_EQ(record->titleId, 9);
    EXPECT_EQ(record->guildName, "Guild");
    EXPECT_EQ(record->spouseName, "Mate");
    EXPECT_EQ(record->xianwuStage, 4);
    EXPECT_EQ(record->clotheId, 33);
}

TEST_F(LogicCenterTest, UpdatesReachLivePlayers) {
    const auto player = std::dynamic_pointer_cast<UserPlayer>(live(180, AnKind::PLAYER));
    ASSERT_NE(player, nullptr);
    updateDesc(11, 180, value().i32(105));
    updateDesc(15, 180, value().i32(6));
    // The state bits are kept on the entity, not in its record.
    updateDesc(104, 180, value().i32(0x24));
    // Changes the camp from the 3 that describe() sent.
    updateDesc(109, 180, value().i8(2));
    updateDesc(113, 180, value().i32(3));
    const auto record = player->usData();
    EXPECT_EQ(record->mountsData, 105);
    EXPECT_EQ(record->morvathId(), 6);
    EXPECT_EQ(player->playerState, 0x24u);
    EXPECT_EQ(record->camp_id(), 2);
    EXPECT_EQ(record->pk_num, 3u);
    // The event gives the player's id in hexadecimal: 180 is B4.
    EXPECT_EQ(eventCount("UPDATE_USER_PKNUM|B4|3"), 1);

    // Display parts without a live player are dropped.
    describe(181, AnKind::PLAYER);
    // Command 11 needs a live player. The value is dropped rather than kept for later, so the
    // record stays at 0.
    updateDesc(11, 181, value().i32(105));
    EXPECT_EQ(std::dynamic_pointer_cast<UsData>(center().getActorData(181))->mountsData, 0);
}

TEST_F(LogicCenterTest, ScriptEventsOfUpdatesWithOrWithoutARecord) {
    raw(Packet(P::eSyncSelfGlobalId).i64(500));
    // Leaves the hero's id known but without a record behind it; the script events must still be
    // sent.
    PlayerData::getInstance().data(nullptr);
    updateDesc(103, 500, value().i32(31));
    updateDesc(105, 999, value().i8(1));
    // 255 is FF in the event's hexadecimal id; no actor with this id was described.
    updateDesc(113, 255, value().i32(6));
    EXPECT_EQ(eventCount("CS2LUA_UPDATE_LEVEL|31"), 1);
    EXPECT_EQ(eventCount("UPDATE_USER_PKMODE"), 1);
    EXPECT_EQ(eventCount("UPDATE_USER_PKNUM|FF|6"), 1);
}

TEST_F(LogicCenterTest, CommandsOutsideTheTableChangeNothing) {
    describe(190, AnKind::PET);
    // Despite its name this is the live record, not a copy, so it shows whatever the commands
    // below change.
    const auto before = std::dynamic_pointer_cast<PetData>(center().getActorData(190));
    // These ids lie in the gaps around the known commands. None may store the 55 anywhere, so
    // speed 2.5 and level 12 remain as describe() set them.
    for (std::int32_t cmd : {17, 40, 44, 99, 101, 114, 255}) updateDesc(cmd, 190, value().i32(55));
    EXPECT_EQ(before->mount_shape(), 0);
    EXPECT_DOUBLE_EQ(before->spd(), 2.5);
    EXPECT_EQ(before->lvl(), 12);
    // The follower display commands reach the record.
    updateDesc(41, 190, value().i32(55));
    EXPECT_EQ(before->mount_shape(), 55);
}

TEST_F(LogicCenterTest, BossHateIconsMoveWithTheHolder) {
    // Makes dungeon 5 a boss dungeon, before the two players are created and their bodies loaded,
    // so that they have boss-hate icons to check.
    QOR_ConfigManager::getInstance().putTable(
        "dup_cfg", {{"5", {{"dup_type", static_cast<std::int32_t>(DupType::eBossDup)}}}});
    GlobalVar::duplicateId = 5;
    const auto a = live(200, AnKind::PLAYER);
    const auto b = live(201, AnKind::PLAYER);
    loadBodies();
    ASSERT_NE(a->BossHateImg.get(), nullptr);
    ASSERT_NE(b->BossHateImg.get(), nullptr);
    const auto shown = [](const std::shared_ptr<ThingPlayer>& p) {
        return p->BossHateImg->gameObject()->activeSelf();
    };
    // The first id is the boss, the second the player who now holds its hate.
    raw(Packet(P::eHighestHateId).i64(900).i64(200));
    EXPECT_TRUE(shown(a));
    raw(Packet(P::eHighestHateId).i64(900).i64(201));
    EXPECT_FALSE(shown(a));
    EXPECT_TRUE(shown(b));
    // Holder 0 means nobody: the last icon is hidden and the lookup for boss 900 gives 0.
    raw(Packet(P::eHighestHateId).i64(900).i64(0));
    EXPECT_FALSE(shown(b));
    EXPECT_EQ(ThingUtil::instance().GetHateIDByBossId(900), 0);

    // A holder of two bosses keeps its icon when it loses one.
    raw(Packet(P::eHighestHateId).i64(900).i64(200));
    raw(Packet(P::eHighestHateId).i64(901).i64(200));
    raw(Packet(P::eHighestHateId).i64(900).i64(201));
    EXPECT_TRUE(shown(a));
}

TEST_F(LogicCenterTest, ExtraHpGoesToTheRecordCurrentFirst) {
    const auto monster = std::dynamic_pointer_cast<AnimalPlayer>(live(210, AnKind::MONSTER));
    // The body sends the maximum of 1000 before the current 400, then the fixed hurt of 7. Two
    // equal numbers would hide a swap of the first two.
    raw(Packet(P::eExtraHp).i64(210).i32(1000).i32(400).i32(7));
    const auto record = monster->anData();
    EXPECT_EQ(record->MaxExtraHp(), 1000u);
    EXPECT_EQ(record->ExtraHp(), 400u);
    EXPECT_EQ(record->ExtraHpFixedHurt(), 7u);
}

}  // namespace
