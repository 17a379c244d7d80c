/*
 * Exercises how one body walks along a path, jumps on a parabola and rushes in a straight line. A
 * typical test spawns a monster, starts a motion, lets frames or seconds pass, and compares
 * position, height and action with values worked out by hand. The motions share that body, so the
 * tests also pin what a finished or interrupted motion leaves behind: an empty path, zero height,
 * a standing or unchanged action.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "LivingFixture.h"
#include "combat/battle/QOR_ActionConst.h"
#include "combat/battle/QOR_SkillConst.h"
#include "entities/records/AnData.h"

namespace {

using entities::LivingTest;
using entities::NotingAnimal;
using A = QOR_ActionConst;

class AnimalPlayerMotionTest : public LivingTest {
  protected:
    // The jump skill: jump actions 31, 32, 33, each step 0.6 s.
    void jumpSkill() {
        // The table has to be in place before jumpOver is called, since the jump takes its action
        // and its duration from here: step 2 gives action 32 and 0.6 s.
        QOR_ConfigManager::getInstance().putTable(
            "skill_cfg", engine::Json::parse(R"({"400000001": {"skill_type": 1,
                "actions": "31,32,33", "action_time": "0.6,0.6,0.6",
                "actionEffect": "2000,1000"}})"));
    }
};

TEST_F(AnimalPlayerMotionTest, AFramePassesSeveralShortSegmentsAndArrivesWithTheLast) {
    auto thing = spawn(monster(1));
    thing->walking({{0, 0.04f}, {0, 0.08f}, {0, 0.12f}, {0, 0.16f}});
    ASSERT_TRUE(walks(*thing));

    // One frame covers 0.1, which uses up the points at 0.04 and 0.08 and stops between 0.08 and
    // 0.12. Unused distance carries over to the next segment, otherwise short segments would slow
    // the walk.
    frame();
    EXPECT_NEAR(thing->currentPoint().y, 0.1f, 1e-4) << "3 units/s for 1/30 s";
    EXPECT_EQ(thing->walkPath.size(), 2u) << "two points passed in one frame";
    EXPECT_EQ(thing->curAction(), A::WALK);
    EXPECT_EQ(thing->direction(), 90);
    EXPECT_EQ(thing->arrivals, 0);

    // A full step would reach 0.2, so the body is held at the last point, 0.16, and the arrival is
    // reported in this same frame.
    frame();
    EXPECT_NEAR(thing->currentPoint().y, 0.16f, 1e-4) << "placed on the last point";
    EXPECT_EQ(thing->arrivals, 1);
    EXPECT_FALSE(walks(*thing));
    EXPECT_EQ(thing->curAction(), A::STAND);
    EXPECT_EQ(thing->targetPoint, (engine::Vector2{-1, -1}));
    // A further frame must not report the arrival again.
    frame();
    EXPECT_EQ(thing->arrivals, 1);
}

TEST_F(AnimalPlayerMotionTest, WalkingIgnoresAPathEndingUnderTheEntityAndTheDead) {
    struct Case {
        const char* name;
        engine::Vector2 end;
        bool dead;
        bool walksAfter;
    };
    // The first point, (1, 1), is far away in each case, so what decides is the distance from the
    // body to the last point. The limit lies between 0.005 and 0.02.
    const Case cases[] = {
        {"end 0.005 away", {0.005f, 0}, false, false},
        {"end 0.02 away", {0.02f, 0}, false, true},
        {"dead", {2, 0}, true, false},
    };
    std::int64_t id = 1;
    for (const Case& c : cases) {
        auto record = monster(id++);
        auto thing = spawn(record);
        if (c.dead) record->hp(0);
        thing->walking({{1, 1}, c.end});
        EXPECT_EQ(walks(*thing), c.walksAfter) << c.name;
        EXPECT_EQ(thing->walkPath.empty(), !c.walksAfter) << c.name;
    }
    auto thing = spawn(monster(id));
    thing->walking({});
    EXPECT_FALSE(walks(*thing)) << "an empty path";
}

TEST_F(AnimalPlayerMotionTest, CloseTurnsAreSkippedAndInvalidDirFacesTheNextPointAgain) {
    auto thing = spawn(monster(1), 0.3);
    const std::int32_t before = thing->direction();
    ASSERT_NE(before, 90);
    // A point 0.025 away is too close to give a reliable heading, so the body moves towards it
    // without turning.
    thing->walking({{0, 0.025f}});
    frame();
    EXPECT_EQ(thing->direction(), before) << "the point is within 0.03";
    thing->stopMove(true, false);

    thing->walking({{0, 5}});
    frame();
    EXPECT_EQ(thing->direction(), 90);
    // The facing is changed by hand to show that a walk turns the body once per target point, not
    // on each frame. invalidDir drops that memory, so the next frame turns the body back to 90.
    thing->direction(0);
    frame();
    EXPECT_EQ(thing->direction(), 0) << "the same point does not turn it again";
    thing->invalidDir();
    frame();
    EXPECT_EQ(thing->direction(), 90);
}

TEST_F(AnimalPlayerMotionTest, StopMoveClearsTheWalkAndStandsOnlyTheLiving) {
    auto record = monster(1);
    auto thing = spawn(record);
    thing->walking({{0, 5}});
    frame();
    ASSERT_EQ(thing->curAction(), A::WALK);
    // The record dies while the walk action is playing. Stopping still empties the path, but
    // standing up would overwrite whatever the dead body shows.
    record->hp(0);
    thing->stopMove(true, false);
    EXPECT_TRUE(thing->walkPath.empty());
    EXPECT_FALSE(walks(*thing));
    EXPECT_EQ(thing->curAction(), A::WALK) << "no stand for the dead";
}

TEST_F(AnimalPlayerMotionTest, APendingPreWalkStartsFromItsReportedStart) {
    auto record = monster(1, 9, 9);
    // The record sits at (9, 9) while the pending walk runs from (1, 2) to (5, 2). Handing the
    // record to the entity consumes the walk: the body starts at (1, 2), and the 300 becomes a
    // speed of 3.
    record->SetPreWalkData(1, 1, 2, 5, 2, 300);
    auto thing = std::make_shared<NotingAnimal>();
    thing->data(record);
    EXPECT_EQ(thing->currentPoint(), (engine::Vector2{1, 2}));
    EXPECT_FALSE(record->m_PreWalkData.has_value());
    EXPECT_DOUBLE_EQ(record->actSpeed(), 3);
    ASSERT_EQ(thing->walkPath.size(), 1u);
    EXPECT_EQ(thing->walkPath[0], (engine::Vector2{5, 2}));
    EXPECT_TRUE(walks(*thing));
}

TEST_F(AnimalPlayerMotionTest, JumpOverPeaksAtThreeHalfWayAndLandsOnTime) {
    jumpSkill();
    auto thing = spawn(monster(1));
    thing->jumpOver(6, 0, 2);
    // With v = 20 and a = 66.667 the peak is v * v / (2a) = 400 / 133.3 = 3, and the flight lasts
    // 2v / a = 0.6 s, the time from the skill table.
    EXPECT_FLOAT_EQ(thing->_jumpV, 20);
    EXPECT_NEAR(thing->_jumpAcc, 66.667f, 1e-3);
    EXPECT_FLOAT_EQ(thing->_jumpLastTime, 0.6f);
    EXPECT_EQ(thing->curAction(), 32);
    EXPECT_FALSE(thing->wingShown);
    EXPECT_TRUE(jumps(*thing));

    advance(0.3);
    tick();
    EXPECT_NEAR(thing->heightPos(), 3, 1e-3);
    EXPECT_NEAR(thing->currentPoint().x, 3, 1e-3) << "half the ground";
    // The total is now 0.61 s, just past the 0.6 s flight, so this tick lands the body exactly on
    // the target instead of beyond it.
    advance(0.31);
    tick();
    EXPECT_FALSE(jumps(*thing));
    EXPECT_FLOAT_EQ(thing->heightPos(), 0);
    EXPECT_EQ(thing->currentPoint(), (engine::Vector2{6, 0}));
    EXPECT_EQ(thing->curAction(), A::STAND);
    EXPECT_TRUE(thing->wingShown);
}

TEST_F(AnimalPlayerMotionTest, AJumpWithoutATimeLastsUntilTheParabolaLands) {
    auto thing = spawn(monster(1));
    thing->setHeightPos(1);
    thing->jumpTo({2, 0}, 10, 20, -1, -1);
    // Starting at height 1, the landing solves 1 + 10t - 10t * t = 0. This gives t = (10 +
    // sqrt(100 + 40)) / 20, about 1.09 s; a negative time argument asks for this calculation.
    EXPECT_NEAR(thing->_jumpLastTime, (std::sqrt(140.0f) + 10) / 20, 1e-4);
    EXPECT_TRUE(jumps(*thing));
}

TEST_F(AnimalPlayerMotionTest, AJumpWithoutALandingTimeLandsAtOnce) {
    struct Case {
        const char* name;
        float speed;
        float acc;
        float time;
    };
    // None of these yields a usable flight time, so the jump must finish in the call itself and
    // leave the same state as a normal landing, rather than hang in the air.
    const Case cases[] = {
        {"no acceleration", 10, 0, -1},
        {"negative acceleration", 10, -5, -1},
        {"zero time", 10, 20, 0},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), 20, -1},
    };
    std::int64_t id = 1;
    for (const Case& c : cases) {
        auto thing = spawn(monster(id++));
        thing->jumpTo({3, 4}, c.speed, c.acc, A::JUMP, c.time);
        EXPECT_FALSE(jumps(*thing)) << c.name;
        EXPECT_EQ(thing->currentPoint(), (engine::Vector2{3, 4})) << c.name;
        EXPECT_FLOAT_EQ(thing->heightPos(), 0) << c.name;
        EXPECT_EQ(thing->curAction(), A::STAND) << c.name;
        EXPECT_TRUE(thing->wingShown) << c.name;
    }
}

TEST_F(AnimalPlayerMotionTest, RushesEndWithinATolerancePastOrShortOfTheTarget) {
    struct Case {
        float length;
        int frames;
        float endX;
    };
    // 15 units/s at 30 frames/s is 0.5 a frame.
    for (const Case& c : {Case{3.1f, 6, 3.0f}, Case{3.3f, 7, 3.5f}}) {
        auto thing = spawn(monster(static_cast<std::int64_t>(c.length * 10)));
        thing->PlayRushing({c.length, 0}, A::RUSH);
        EXPECT_EQ(thing->data()->px, c.length) << "the record holds the destination";
        frame();
        EXPECT_EQ(thing->data()->px, c.length) << "while the body travels";
        // One frame has run already and one follows, so this stops just before the last: 1 + 4 + 1
        // = 6 frames for 3.1.
        frame(c.frames - 2);
        EXPECT_TRUE(rushes(*thing)) << c.length;
        frame();
        EXPECT_FALSE(rushes(*thing)) << c.length;
        EXPECT_NEAR(thing->currentPoint().x, c.endX, 1e-4) << c.length;
        EXPECT_EQ(thing->curAction(), A::STAND) << c.length;
    }
}

TEST_F(AnimalPlayerMotionTest, RushesSnapToTheCellAndOnlyADashStandsAfterwards) {
    auto thing = spawn(monster(1));
    thing->Rush({1.23f, 2.34f}, A::INJURY);
    const engine::Vector2 centre = MapUtil::getCenterPixelPoint({1.23f, 2.34f});
    EXPECT_EQ(thing->rushTarget, centre);
    EXPECT_EQ(thing->curAction(), A::INJURY);
    // The rush is stopped at a given point, and the body is put there rather than on the snapped
    // target.
    thing->stopRush(1, 1);
    EXPECT_FALSE(rushes(*thing));
    EXPECT_EQ(thing->currentPoint(), (engine::Vector2{1, 1}));
    EXPECT_EQ(thing->curAction(), A::INJURY) << "a knock-back keeps its action";
}

TEST_F(AnimalPlayerMotionTest, EachMotionEndsTheOthers) {
    auto thing = spawn(monster(1));
    thing->walking({{0, 5}});
    thing->PlayRushing({4, 0}, A::RUSH);
    EXPECT_FALSE(walks(*thing));
    thing->jumpTo({0, 4}, 10, 20, A::JUMP, 1);
    EXPECT_FALSE(rushes(*thing));
    frame();
    EXPECT_GT(thing->heightPos(), 0);

    thing->PlayRushing({4, 0}, A::RUSH);
    EXPECT_FALSE(jumps(*thing));
    EXPECT_FLOAT_EQ(thing->heightPos(), 0) << "leaving the jump grounds the body";
    EXPECT_FALSE(thing->wingShown) << "until a later jump completes";
}

}  // namespace
