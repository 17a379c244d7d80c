#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "combat/HookControl.h"
#include "combat/battle/FightControl.h"
#include "combat/battle/QOR_BaseSkillVO.h"
#include "combat/battle/QOR_SkillConst.h"
#include "combat/battle/QOR_SkillDataCenter.h"
#include "data/CommonConfig.h"
#include "data/QOR_ConfigManager.h"
#include "data/QOR_ConfigParser.h"
#include "data/QOR_SkillConfig.h"
#include "engine/core/Log.h"
#include "engine/time/Time.h"
#include "support/LogCapture.h"
#include "support/TestPackWriter.h"

// Fresh tables, skill caches and clocks for each test. The design tables come from
// tests/fixtures/combat through a configuration pack, as the client receives them.
class CombatFixture : public ::testing::Test {
  protected:
    static constexpr const char* kTables[] = {"skill_cfg", "skill400200001", "skill_level_cfg",
                                              "buff_cfg", "common_cfg"};

    void SetUp() override {
        engine::Log::setMainThread();
        engine::Time::useManualClock();
        engine::Time::reset();
        // One frame may span any test interval, so game time is real time x scale.
        engine::Time::setMaximumDeltaTime(1e6);
        resetAll();
    }
    void TearDown() override {
        resetAll();
        engine::Time::reset();
    }

    static void resetAll() {
        QOR_ConfigManager::reset();
        CommonConfig::reset();
        QOR_ConfigParser::reset();
        QOR_SkillConfig::reset();
        QOR_BaseSkillVO::reset();
        QOR_SkillDataCenter::reset();
        HookControl::reset();
        QOR_SkillConst::reset();
        FightControl::setBattleCmdHandler(nullptr);
    }

    static void loadFixtureTables() {
        TestPackWriter writer;
        for (const char* name : kTables) writer.add(name, fixture(name));
        const engine::Bytes pack = writer.pack();
        QOR_ConfigManager::getInstance().packArrived(&pack);
    }
    static std::string fixture(const std::string& name) {
        std::ifstream in(std::string(RPG_FIXTURES_DIR) + "/combat/" + name + ".json");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Moves real time by seconds and game time by seconds x the time scale.
    static void elapse(double seconds) {
        engine::Time::advanceManualClock(seconds);
        engine::Time::beginFrame();
    }

    static std::shared_ptr<QOR_SkillListVO> learn(std::int32_t id, std::int32_t level) {
        auto skill = std::make_shared<QOR_SkillListVO>();
        skill->skillID(id);
        skill->skillLvl(level);
        QOR_SkillDataCenter::instance().UpdateSkillData(id, skill);
        return skill;
    }
};
