/*
 * Gives tests of living entities a map with known config values, a clock stepped in game frames
 * and an entity that keeps a log of what it was asked to do. A test calls spawn, drives the entity
 * with frame and then reads the log or the state of its action slots. The config, skill, shake and
 * tween state is shared by the whole process, so it is reset both before and after each test.
 */
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "EntityFixture.h"
#include "combat/battle/QOR_BaseSkillVO.h"
#include "data/CommonConfig.h"
#include "data/QOR_SkillConfig.h"
#include "engine/motion/Tweens.h"
#include "entities/living/AnimalPlayer.h"
#include "world/QOR_ShakeUtil.h"

namespace entities {

// A living entity that notes the animations and flashes it is asked for, its arrivals and its
// wing.
class NotingAnimal : public AnimalPlayer {
  public:
    // The arguments of one forceUpdate call, without the end action.
    struct Play {
        std::int32_t action;
        bool isForce;
        std::int32_t playTime;
        bool resetAct;
    };

    void forceUpdate(std::int32_t action, bool isForce, std::int32_t playTime,
                     std::int32_t endAction, bool resetAct) override {
        // Noted before the base class runs, so a call made from inside it is listed after the one
        // that caused it.
        plays.push_back({action, isForce, playTime, resetAct});
        AnimalPlayer::forceUpdate(action, isForce, playTime, endAction, resetAct);
    }
    // Unlike the animations and flashes, arrivals and wing changes are not passed on to the base
    // class; the test sees only the count and the flag.
    void arriveTarget() override { ++arrivals; }
    void showHideWing(bool value) override { wingShown = value; }
    void doFlash(engine::Color32 color, float duration) override {
        flashes.push_back({color, duration});
        AnimalPlayer::doFlash(color, duration);
    }

    struct Flash {
        engine::Color32 color;
        float duration;
    };
    std::vector<Play> plays;
    std::vector<Flash> flashes;
    int arrivals = 0;
    bool wingShown = true;
};

// Entities on the fixture's map with the base speed 100, so that a speed factor reads as world
// units per second; one game frame is 1/30 s.
class LivingTest : public EntityTest {
  protected:
    static constexpr double kFrame = 1.0 / 30;

    void SetUp() override {
        EntityTest::SetUp();
        resetLiving();
        // Filled after the reset, so that values cached by an earlier test cannot answer in place
        // of these.
        QOR_ConfigManager::getInstance().putTable(
            "common_cfg", engine::Json::parse(R"({"base_speed": {"value": 100},
                "flash_time": {"value": 300},
                "PLAYER_HURT_COLOR": {"arr": [255, 0, 0, 255]},
                "FAQIT_COLOR": {"arr": [0, 255, 0, 255]},
                "PET_HURT_COLOR": {"arr": [0, 0, 255, 255]}})"));
    }
    void TearDown() override {
        resetLiving();
        EntityTest::TearDown();
    }
    static void resetLiving() {
        CommonConfig::reset();
        QOR_BaseSkillVO::reset();
        QOR_SkillConfig::reset();
        QOR_ShakeUtil::reset();
        engine::Tweens::reset();
    }

    // Registered, with its frame script running from the next tick on.
    std::shared_ptr<NotingAnimal> spawn(const std::shared_ptr<AnData>& record, double speed = 3) {
        // The speed is in the record before the entity receives it. The default of 3 means 3 units
        // per second, or 0.1 per frame.
        record->spd(speed);
        auto thing = std::make_shared<NotingAnimal>();
        thing->data(record);
        ThingUtil::instance().add(thing);
        // Two ticks start the frame script while no game time passes. The animations noted
        // meanwhile are cleared, so a test finds only those it causes itself.
        advance(0);
        tick(2);
        thing->plays.clear();
        return thing;
    }
    // One game frame of kFrame seconds.
    static void frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            advance(kFrame);
            tick();
        }
    }
    static float distance(engine::Vector2 a, engine::Vector2 b) {
        return std::hypot(a.x - b.x, a.y - b.y);
    }
    static bool walks(const AnimalPlayer& thing) {
        return thing.actionControl.isDoingAction(ActionSlot::STATE_MOVE);
    }
    static bool jumps(const AnimalPlayer& thing) {
        return thing.actionControl.isDoingAction(ActionSlot::STATE_JUMP);
    }
    static bool rushes(const AnimalPlayer& thing) {
        return thing.actionControl.isDoingAction(ActionSlot::STATE_RUSH);
    }
};

}  // namespace entities
