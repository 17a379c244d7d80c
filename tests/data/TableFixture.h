#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "core/MsgUtil.h"
#include "core/QOR_FrameTimerManager.h"
#include "data/CommonConfig.h"
#include "data/QOR_ConfigManager.h"
#include "data/QOR_ConfigParser.h"
#include "data/QOR_RoleConfigUtil.h"
#include "data/QOR_SkillConfig.h"
#include "data/TextMgr.h"
#include "resources/GameConfigParams.h"
#include "resources/StringCache.h"
#include "support/TestPackWriter.h"

// A fresh table store for each test, filled through the pack handler from packs written by the
// test writer.
class TableFixture : public ::testing::Test {
  protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }

    static void resetAll() {
        QOR_ConfigManager::reset();
        CommonConfig::reset();
        QOR_ConfigParser::reset();
        QOR_SkillConfig::reset();
        QOR_RoleConfigUtil::reset();
        MsgUtil::reset();
        GameConfigParams::reset();
        TextMgr::reset();
        StringCache::reset();
        QOR_FrameTimerManager::getInstance("default")->dispose();
    }

    // Stores the tables as a main pack with no patch asked for.
    static void loadTables(std::initializer_list<std::pair<std::string, std::string>> tables) {
        TestPackWriter writer;
        for (const auto& [name, json] : tables) writer.add(name, json);
        const engine::Bytes pack = writer.pack();
        QOR_ConfigManager::getInstance().packArrived(&pack);
    }

    static QOR_ConfigManager& store() { return QOR_ConfigManager::getInstance(); }
};
