#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "entities/records/RoleData.h"
#include "world/MapSceneFixture.h"

// One renderer over a map folder of 8 x 6 slices (scene 1001, the hero's), with a loader that
// runs one request at a time so that each completion is its own pump.
class MapDrawTest : public MapSceneTest {
  protected:
    void SetUp() override {
        MapSceneTest::SetUp();
        write(temp / "pkg/LoadingScreen", bytesOf(kLoadingScreenTemplate));
        PlayerData::getInstance().data()->scene_id = 1001;
        templateBundle(TipDialog::kBundle, TipDialog::kAsset, kDialog);
        listen("mapLoaded");
        resetMaps();
    }
    void TearDown() override {
        if (draw) draw->dispose();
        draw.reset();
        TipDialog::destory();
        MapSceneTest::TearDown();
    }

    // A fresh renderer, loader, map cache and map folder 1001.
    void resetMaps() {
        if (draw) draw->dispose();
        LoadManager::reset();
        LoadManager::totalErrorSend = 10;
        LoadManager::getInstance().MAX_LOAD_REQUEST = 1;
        QOR_MapRes::reset();
        QOR_MapConfigData::reset();
        std::filesystem::remove_all(packageDir() / "maps");
        writeMap({});
        table("scenes_cfg", R"({"1001": {}})");
        draw = std::make_shared<MapDraw>();
        draw->setParent(engine::GameObject::create("map"));
        QOR_MapConfig::M_width = 9;
        QOR_MapConfig::M_height = 9;
    }
    static void sceneRow(std::int32_t id, const char* skybg, const char* movebg) {
        engine::Json row = engine::Json::object();
        if (skybg) row["skybg"] = skybg;
        if (movebg) row["movebg"] = movebg;
        engine::Json rows = engine::Json::object();
        rows[std::to_string(id)] = row;
        QOR_ConfigManager::getInstance().putTable("scenes_cfg", rows);
        QOR_MapConfigData::reset();
    }
    // Loads the scene's map to its end; the loading screen's progress values in order.
    std::vector<int> load(std::int32_t scene) {
        std::vector<int> seen;
        if (auto* screen = LoadingScreen::getInstance()) screen->barValue = 0;
        auto note = [&] {
            auto* screen = LoadingScreen::getInstance();
            if (screen && screen->barValue > 0 && (seen.empty() || seen.back() != screen->barValue))
                seen.push_back(screen->barValue);
        };
        draw->loadMap(scene);
        note();
        auto& loader = LoadManager::getInstance();
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (loader.loading.empty() && loader.waitForLoading.empty()) break;
            loader.waitForInFlight(10);
            loader.OnFrame();
            note();
            std::this_thread::yield();
        }
        return seen;
    }
    void viewAt(float x, float y) {
        QOR_SceneRange::updateViewRange(x, y);
        draw->updateView(false);
    }
    // A view whose slices are exactly these columns and rows.
    void viewColumns(int firstColumn, int lastColumn, int firstRow, int lastRow) {
        const float sw = QOR_MapConfig::sliceWidth;
        const float sh = QOR_MapConfig::sliceHeight;
        QOR_SceneRange::viewRange = {firstColumn * sw + 0.01f, firstRow * sh + 0.01f,
                                     (lastColumn - firstColumn) * sw + 0.01f,
                                     (lastRow - firstRow) * sh + 0.01f};
        draw->updateView(false);
    }

    // Presses the open message box's first button.
    static void confirmDialog() {
        engine::GameObject* button = engine::GameObject::find("BtnConfirm");
        ASSERT_NE(button, nullptr);
        TipDialog::OnButtonClick({std::any(button)});
    }

    // The message box with only what its first button needs.
    static constexpr const char* kDialog = R"({"name": "vexacommontipspanel",
      "components": [{"class": "RectTransform"}],
      "children": [{"name": "Center", "components": [{"class": "RectTransform"}], "children": [
        {"name": "BtnList", "components": [{"class": "RectTransform"}], "children": [
          {"name": "BtnConfirm", "components": [{"class": "RectTransform"}]}]}]}]})";

    std::shared_ptr<MapDraw> draw;
};
