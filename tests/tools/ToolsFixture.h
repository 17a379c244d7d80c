/*
 * Gives tests of the map editor's tools a repeatable start. Setup runs the engine's own setup
 * first, then points the data folder into the temporary folder and empties the shared stores.
 * Teardown empties them again before the engine goes down. Tests then read and write files below
 * the data folder and put tables straight into the table store as JSON text.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/GlobalVar.h"
#include "data/QOR_ConfigManager.h"
#include "data/QOR_ConfigParser.h"
#include "engine/platform/Application.h"
#include "entities/PlayerData.h"
#include "entities/records/RoleData.h"
#include "support/EngineTestFixture.h"
#include "support/TempFolder.h"
#include "tools/JumpPointData.h"
#include "tools/MapEditManager.h"
#include "tools/NPCSpawnData.h"
#include "tools/PointCollectTool.h"

// A headless engine whose data folder is a fresh temporary folder with the editor's two output
// folders, empty editor stores and an empty table store.
class ToolsTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Application::setDataFolder(data_.path() / "Assets");
        std::filesystem::create_directories(data_.path() / "Assets/GameAssets/Config");
        std::filesystem::create_directories(data_.path() / "Assets/GameAssets/Lua/public/Config");
        resetTools();
    }
    void TearDown() override {
        resetTools();
        EngineTest::TearDown();
    }

    // These stores are reached through static calls and outlive a single test, so both setup and
    // teardown empty them. A store added to the tools needs its reset here too.
    static void resetTools() {
        NPCSpawnData::reset();
        JumpPointData::reset();
        PointCollectTool::reset();
        MapEditManager::reset();
        QOR_ConfigManager::reset();
        QOR_ConfigParser::reset();
        GlobalVar::MapEditMode = false;
    }

    // The suffix is joined as plain text, so it must begin with its own slash: "/GameAssets/x"
    // gives "Assets/GameAssets/x", while "GameAssets/x" would give "AssetsGameAssets/x".
    std::filesystem::path dataPath(const std::string& suffix) const {
        return engine::Application::dataFolder().string() + suffix;
    }
    std::string readData(std::string_view suffix) const {
        std::ifstream in(dataPath(std::string(suffix)), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void writeData(std::string_view suffix, const std::string& text) const {
        std::ofstream(dataPath(std::string(suffix)), std::ios::binary) << text;
    }
    // The hero's record, made on first use.
    static RoleData* hero() {
        // The record stays in PlayerData after the call; resetTools does not clear it.
        if (!PlayerData::getInstance().data()) {
            PlayerData::getInstance().data(std::make_shared<RoleData>());
        }
        return PlayerData::getInstance().data().get();
    }
    static void putTable(const std::string& name, const std::string& json) {
        QOR_ConfigManager::getInstance().putTable(name, *engine::JsonReader::parse(json));
    }

    testsupport::TempFolder data_;
};
