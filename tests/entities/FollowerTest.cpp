/*
 * Checks how followers move around their master: pets and sword companions walk, run, stroll or
 * teleport, and the magic item circles at a height. The fixture registers a master at the origin,
 * and most tests add a follower through the registry, place it at a chosen distance and step the
 * clock frame by frame. The distance to the master, compared with the follower's two ranges,
 * decides what it does next. Several tests also read or set the follower's own timers and angles,
 * which saves waiting for random pauses and turns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "EntityFixture.h"
#include "combat/battle/QOR_AttackVO.h"
#include "combat/battle/QOR_BaseSkillVO.h"
#include "combat/battle/QOR_SkillListVO.h"
#include "data/QOR_SkillConfig.h"
#include "engine/core/Random.h"
#include "engine/time/Time.h"
#include "entities/living/FaQiObject.h"
#include "entities/living/Pet.h"
#include "entities/living/SwordsMan.h"
#include "entities/player/UserPlayer.h"
#include "entities/records/PetData.h"

namespace {

using entities::EntityTest;

// A master player at the origin, followers made through the registry, a seeded random source
// and a skill whose first step lasts 0.8 s.
class FollowerTest : public EntityTest {
  protected:
    // The fixed seed makes random pauses and stroll targets repeat from run to run. The skill
    // caches are emptied before skill_cfg is filled, so that skill 501 is read from this table.
    void SetUp() override {
        EntityTest::SetUp();
        engine::Random::seed(56);
        QOR_SkillConfig::reset();
        QOR_BaseSkillVO::reset();
        QOR_ConfigManager::getInstance().putTable(
            "skill_cfg", engine::Json::parse(R"({"501": {"actions": "2", "action_time": "0.8"}})"));
        QOR_ConfigManager::getInstance().putTable("role_lingbao_cfg",
                                                  engine::Json::parse(R"({"8": {"follow_range": 1.5,
                "follow_height": 2, "mount_sca": "2,2,2", "model_name": "m1"}})"));
        masterRecord = player(50);
        master = ThingUtil::instance().addUser(masterRecord);
    }
    void TearDown() override {
        QOR_SkillConfig::reset();
        QOR_BaseSkillVO::reset();
        EntityTest::TearDown();
    }

    static std::shared_ptr<PetData> record(std::int64_t id, std::int32_t type, float x, float y,
                                           double spd = 1) {
        auto pet = std::make_shared<PetData>();
        pet->roleId = id;
        pet->followType(type);
        pet->master_id(50);
        pet->spd(spd);
        pet->px = x;
        pet->py = y;
        // Only the magic item needs a row: id 8 gives it the follow range 1.5, the height 2 and
        // the scale 2, 2, 2.
        if (type == PetData::kMagicItem) pet->beast_id(8);
        return pet;
    }
    template <typename T>
    std::shared_ptr<T> follower(std::int64_t id, std::int32_t type, float x, float y) {
        auto thing =
            std::dynamic_pointer_cast<T>(ThingUtil::instance().addPet(record(id, type, x, y)));
        // A gtest ASSERT can only be used in a function that returns void, so this is an EXPECT. A
        // follower of the wrong class comes back as null.
        EXPECT_NE(thing, nullptr);
        return thing;
    }
    float toMaster(const Thing& thing) const {
        return engine::Vector2::distance(thing.currentPoint(), master->currentPoint());
    }
    // One frame of the "default" timer, 1/30 s of game time.
    static void frame() {
        // The clock moves before the tick, so the frame script already sees the new time.
        advance(1.0 / 30);
        tick();
    }

    std::shared_ptr<UsData> masterRecord;
    std::shared_ptr<UserPlayer> master;
};

TEST_F(FollowerTest, TheRegistryMakesTheClassOfTheFollowType) {
    struct Case {
        std::int32_t type;
        const char* kind;
        float rang1;
        float rang2;
    };
    // The ranges are the distances at which a moving follower stops and a standing one sets off.
    // Type 3 has both widened by 0.7. The zeros for the magic item are not compared, since only a
    // Pet has its ranges read.
    const Case cases[] = {{1, "pet", 2, 3},   {3, "pet", 2.7f, 3.7f}, {4, "sword", 4, 6},
                          {5, "magic", 0, 0}, {6, "pet", 2, 3},       {7, "pet", 2, 3}};
    for (const Case& c : cases) {
        auto thing = ThingUtil::instance().addPet(record(60 + c.type, c.type, 0, 0));
        // SwordsMan is tried before Pet, so that an object which casts to both is still reported
        // as "sword".
        const std::string kind = dynamic_cast<SwordsMan*>(thing.get())    ? "sword"
                                 : dynamic_cast<Pet*>(thing.get())        ? "pet"
                                 : dynamic_cast<FaQiObject*>(thing.get()) ? "magic"
                                                                          : "other";
        EXPECT_EQ(kind, c.kind) << c.type;
        if (auto* pet = dynamic_cast<Pet*>(thing.get())) {
            EXPECT_FLOAT_EQ(pet->rang1, c.rang1) << c.type;
            EXPECT_FLOAT_EQ(pet->rang2, c.rang2) << c.type;
        }
    }
    // A follower of unknown type creates nothing.
    EXPECT_EQ(ThingUtil::instance().addPet(record(80, 9, 0, 0)), nullptr);
    EXPECT_EQ(ThingUtil::instance().getThingById(80), nullptr);
}

TEST_F(FollowerTest, TheSpeedsComeFromTheRecordOnce) {
    struct Case {
        double spd;
        std::int32_t normal;
        std::int32_t fast;
    };
    // The speeds are whole numbers: with a record speed of 0.75 the normal speed is 7 × 0.75 =
    // 5.25, kept as 5, and the fast speed is 10.
    const Case cases[] = {{1.0, 7, 14}, {0.75, 5, 10}};
    std::int64_t id = 60;
    for (const Case& c : cases) {
        // Made directly and not through the registry, so the test has to dispose of it itself.
        auto pet = std::make_shared<Pet>(2, 3);
        pet->data(record(id++, 1, 0, 0, c.spd));
        EXPECT_EQ(pet->norSpeed, c.normal) << c.spd;
        EXPECT_EQ(pet->accSpeed, c.fast) << c.spd;
        EXPECT_EQ(pet->curSpeed, c.normal) << c.spd;
        // A later change of the record's speed must not reach speeds that were already taken over.
        pet->anData()->spd(3);
        EXPECT_EQ(pet->norSpeed, c.normal) << c.spd;
        pet->dispose();
    }
}

TEST_F(FollowerTest, APetFollowsBeyondRang2RunsWhenFarAndStopsWithinRang1) {
    // 3.5 lies beyond rang2, which is 3, so the pet sets off. A speed of 7 moves it 0.07 units in
    // a frame, and the fast speed of 14 moves it 0.14.
    auto pet = follower<Pet>(61, 1, 3.5f, 0);
    tick(2);
    EXPECT_EQ(pet->curState, 1);
    EXPECT_EQ(pet->curSpeed, 7);
    EXPECT_NEAR(toMaster(*pet), 3.5f - 0.07f, 1e-4);

    // Far behind it runs; it keeps running until within 2 × rang1 = 4.
    pet->setPosPoint(6.1f, 0);
    frame();
    EXPECT_EQ(pet->curSpeed, 14);
    EXPECT_NEAR(toMaster(*pet), 6.1f - 0.14f, 1e-4);
    // The first frame starts at 4.05, still above 4, so the pet runs on and comes to 3.91. The
    // second frame finds it below 4 and slows it to 7.
    pet->setPosPoint(4.05f, 0);
    frame();
    EXPECT_EQ(pet->curSpeed, 14);
    frame();
    EXPECT_EQ(pet->curSpeed, 7);

    // Once moving it follows down to rang1, then stands.
    pet->setPosPoint(2.5f, 0);
    frame();
    EXPECT_EQ(pet->curState, 1);
    pet->setPosPoint(1.95f, 0);
    frame();
    EXPECT_EQ(pet->curState, 0);
    EXPECT_EQ(pet->curAction(), 0);
    // Standing, it waits until beyond rang2 again.
    pet->setPosPoint(2.9f, 0);
    frame();
    EXPECT_EQ(pet->curState, 0);
    EXPECT_FLOAT_EQ(toMaster(*pet), 2.9f);
}

TEST_F(FollowerTest, APetFarBehindIsTeleportedNextToItsMasterAtOnce) {
    auto pet = follower<Pet>(61, 1, 12, 0);
    tick(2);
    // Each pass checks the result of the placement before it, from x 12 up to 30. Action 1 is
    // ruled out because the pet must be moved at once and not walk the distance.
    for (int i = 0; i < 20; ++i) {
        EXPECT_LE(toMaster(*pet), Pet::TeleportingDis) << i;
        EXPECT_NE(pet->curAction(), 1) << i;
        pet->setPosPoint(12 + static_cast<float>(i), 3);
        frame();
    }
    // A target left over from before the jump would make the pet walk away from where it was put.
    EXPECT_EQ(pet->targetPoint, pet->currentPoint());
}

TEST_F(FollowerTest, AStandingPetStrollsAfterItsPause) {
    auto pet = follower<Pet>(61, 1, 1, 0);
    tick(2);
    ASSERT_TRUE(pet->_standState);
    // The timer holds a point in time and not a duration, so the current time is taken off to get
    // the pause.
    const double pause = pet->_standStateTime - engine::Time::time();
    EXPECT_GE(pause, 2.5);
    EXPECT_LE(pause, 5.0);
    const engine::Vector2 start = pet->currentPoint();
    // The frame that carries the clock past the timer is still inside the loop. It draws the
    // target but must not move the pet yet, so the position check holds for it too.
    while (engine::Time::time() <= pet->_standStateTime) {
        frame();
        EXPECT_EQ(pet->currentPoint(), start);
    }
    // The stroll target is drawn in one frame and walked towards in the next.
    EXPECT_NE(pet->targetPoint, (engine::Vector2{-1, -1}));
    frame();
    EXPECT_NE(pet->currentPoint(), start);
    EXPECT_EQ(pet->curState, 1);
}

TEST_F(FollowerTest, AnAttackingPetStandsForTheStepsActionTime) {
    auto pet = follower<Pet>(61, 1, 1, 0);
    tick(2);
    auto vo = std::make_shared<QOR_AttackVO>();
    vo->skillData = std::make_shared<QOR_SkillListVO>();
    vo->skillData->skillID(501);
    vo->skillData->attack_step = 1;
    vo->targetPoint = pet->currentPoint();
    pet->attack(vo);
    // At 5 units the pet is beyond rang2 and would follow at once if the attack did not hold it.
    pet->setPosPoint(5, 0);
    // 23 frames are about 0.77 s, just short of the 0.8 s of the step. The extra 0.05 s then
    // carries the clock past the end, and the next frame leaves time for the first step to show.
    for (int i = 0; i < 23; ++i) {
        frame();
        EXPECT_FLOAT_EQ(toMaster(*pet), 5) << i;
    }
    advance(0.05);
    tick();
    frame();
    EXPECT_LT(toMaster(*pet), 5);
}

TEST_F(FollowerTest, WithoutAMasterAFollowerStandsStill) {
    auto pet = follower<Pet>(61, 1, 20, 0);
    auto item = follower<FaQiObject>(62, 5, 20, 0);
    // The master goes only after both followers exist. At 20 units the pet would otherwise be
    // teleported, so an unchanged position shows that no following takes place. The magic item
    // still rises to its height of 2.
    ThingUtil::instance().removeThing(50);
    tick(2);
    frame();
    EXPECT_EQ(pet->currentPoint(), (engine::Vector2{20, 0}));
    EXPECT_EQ(item->currentPoint(), (engine::Vector2{20, 0}));
    EXPECT_FLOAT_EQ(item->heightPos(), 2);
}

TEST_F(FollowerTest, ASwordCompanionOfAFightingMasterKeepsNearTheSelectedTarget) {
    auto companion = follower<SwordsMan>(64, 4, 7, 0);
    auto wolf = ThingUtil::instance().addAnimal(monster(7, 0, 20));
    tick(2);
    // 7 is beyond the companion's outer range of 6, so it follows as long as the master is not
    // fighting.
    EXPECT_LT(toMaster(*companion), 7);

    masterRecord->fight_state = 1;
    // With the master fighting and no target selected, the companion neither follows nor looks for
    // a target by itself.
    const engine::Vector2 held = companion->currentPoint();
    frame();
    EXPECT_EQ(companion->currentPoint(), held);

    PlayerData::getInstance().setSelectedId(7);
    frame();
    EXPECT_LE(engine::Vector2::distance(companion->currentPoint(), wolf->currentPoint()),
              Pet::TeleportingDis);
}

TEST_F(FollowerTest, TheMagicItemHoversAndCirclesItsMaster) {
    auto item = follower<FaQiObject>(65, 5, 0, 0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->data()->scale(), (engine::Vector3{2, 2, 2}));
    EXPECT_EQ(item->headContainer.get(), nullptr);
    EXPECT_FLOAT_EQ(item->_rang, 1.5f);
    const double pause = item->_standStateTime - engine::Time::time();
    EXPECT_GE(pause, 5);
    EXPECT_LE(pause, 7);
    tick(2);
    EXPECT_FLOAT_EQ(item->heightPos(), 2);

    // With the master still, the distance to the orbit point shrinks by 0.9 each frame.
    const auto orbit = [&] {
        return engine::Vector2{1.5f * std::sin(item->_curAn), 1.5f * std::cos(item->_curAn)};
    };
    for (int i = 0; i < 5; ++i) {
        const float before = engine::Vector2::distance(item->currentPoint(), orbit());
        frame();
        EXPECT_NEAR(engine::Vector2::distance(item->currentPoint(), orbit()), before * 0.9f, 1e-4)
            << i;
    }

    // A turn of 3.14 lasts about 157 frames and keeps the angle within [0, 6.28).
    item->_standStateTime = 0;
    frame();
    item->_addAn = 3.14f;
    // Starting at 6.2 makes the angle pass 6.28 after about four steps, so the wrap to 0 is
    // covered. A step is 0.02, as 3.14 / 0.02 gives 157 frames.
    item->_curAn = 6.2f;
    int frames = 0;
    // The limit of 400 frames ends the loop with a failed count if the turn does not finish.
    while (item->_addAn > 0 && frames < 400) {
        frame();
        ++frames;
        EXPECT_GE(item->_curAn, 0);
        EXPECT_LT(item->_curAn, 6.28f);
    }
    EXPECT_NEAR(frames, 157, 1);
    EXPECT_GT(item->_standStateTime, engine::Time::time());
    // A magic item shows no attack.
    item->attack(nullptr);
}

}  // namespace
