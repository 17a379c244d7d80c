/*
 * Puts robots, NPCs and monsters on the hero's test map and steps game time until a robot reaches
 * a wanted behaviour state. Set-up loads the tables with an empty route; a test that needs a walk
 * loads them again with its ids, places its things, then steps. The configuration lives in statics
 * shared by the whole process, so it is reset around each test.
 */
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "combat/HookControl.h"
#include "combat/autobattle/ClientFightControl.h"
#include "combat/battle/QOR_BaseSkillVO.h"
#include "data/QOR_SkillConfig.h"
#include "engine/core/Random.h"
#include "entities/hero/ClientPlayer.h"
#include "entities/hero/HeroFixture.h"
#include "entities/records/AnData.h"
#include "entities/records/AnKind.h"
#include "entities/records/RoleData.h"
#include "entities/world_objects/NpcPlayer.h"
#include "resources/GameConfigParams.h"
#include "world/QOR_MapConfigData.h"

// The hero's three-area map with a route in scene 10's "ai_path", NPCs and monsters placed by
// hand, robots made on it and the robots' fight requests recorded. The random source is seeded.
class RobotTest : public HeroTest {
  protected:
    void SetUp() override {
        HeroTest::SetUp();
        // Seeded after the base set-up, so random draws made there do not shift the sequence a
        // test sees.
        engine::Random::seed(7);
        GameConfigParams::reset();
        QOR_BaseSkillVO::reset();
        // Even with no ids this loads the scene, skill, speed and jump point tables.
        route("");
    }
    void TearDown() override {
        QOR_BaseSkillVO::reset();
        QOR_SkillConfig::reset();
        GameConfigParams::reset();
        HeroTest::TearDown();
    }

    // Scene 10's route, ids separated by ";", and the robots' basic attacks.
    static void route(const std::string& ids) {
        // The resets come before the load, so a second call in one test replaces the route that
        // set-up loaded.
        QOR_MapConfigData::reset();
        QOR_SkillConfig::reset();
        QOR_BaseSkillVO::reset();
        const std::string basic =
            R"({"skill_type": 5, "distance": 150, "actions": "2,3,4", "action_time": "0.5,0.5,0.5"})";
        // The ids are pasted between JSON quotes as they are, so they must hold no quote or
        // backslash. With "3;5" the row reads "ai_path": "3;5". Both jumps go two units to the
        // right at y 1.5.
        loadTables({{"scenes_cfg", R"({"10": {"maptype": 1, "ai_path": ")" + ids + R"("}})"},
                    {"skill_cfg", R"({"400011001": )" + basic + R"(, "400021001": )" + basic +
                                      R"(, "400031001": )" + basic + "}"},
                    {"common_cfg", R"({"base_speed": {"value": 300}})"},
                    {"jumppoint_cfg",
                     R"({"10": {"jump": {"1": {"posX": 2.5, "posY": 1.5, "targetX": 4.5,
                        "targetY": 1.5}, "2": {"posX": 6.5, "posY": 1.5, "targetX": 8.5,
                        "targetY": 1.5}}}})"}});
    }

    static ThingPlayer& npc(std::int64_t id, float x, float y) {
        return *ThingUtil::instance().addNpc(living(id, AnKind::NPC, "", x, y));
    }
    static ThingPlayer& monster(std::int64_t id, const std::string& cid, float x, float y) {
        return *ThingUtil::instance().addAnimal(living(id, AnKind::MONSTER, cid, x, y));
    }

    // A robot of that gender and level at (x, y), registered, starting at route index 0.
    static ClientPlayer& robot(float x, float y, std::int32_t gender = 1, std::int32_t level = 1) {
        auto record = std::make_shared<RoleData>();
        record->kind = AnKind::PLAYER;
        record->roleId = ThingUtil::CreateClientRoleId();
        record->gender = gender;
        record->lvl(level);
        record->px = x;
        record->py = y;
        record->hp(1000);
        record->maxHp(1000);
        record->spd(2);
        // The registry must share ownership of this object: the local pointer ends with the call,
        // and the returned reference relies on the registered one.
        auto made = std::make_shared<ClientPlayer>();
        made->data(record);
        made->fightControl->addSkillData(ClientPlayer::basicAttackOf(gender));
        ThingUtil::instance().add(made);
        return *made;
    }

    // Steps until the robot's behaviour state is `state`, at most `seconds` of game time.
    static bool runUntil(const ClientPlayer& r, std::int32_t state, double seconds) {
        // The state is tested before each tick, so a robot already in it uses no time. The step
        // count is cut to a whole number, and zero seconds only tests.
        for (int i = 0; i < static_cast<int>(seconds / kStep); ++i) {
            if (r.m_curAIStatus == state) return true;
            tick();
        }
        // Catches a state reached by the very last tick.
        return r.m_curAIStatus == state;
    }

  private:
    static std::shared_ptr<AnData> living(std::int64_t id, std::int32_t kind,
                                          const std::string& cid, float x, float y) {
        auto record = std::make_shared<AnData>();
        record->roleId = id;
        record->kind = kind;
        // Left unset for an empty id, which is what npc() passes.
        if (!cid.empty()) record->cid(cid);
        record->px = x;
        record->py = y;
        record->hp(100);
        record->maxHp(100);
        return record;
    }
};
