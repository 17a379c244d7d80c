#pragma once

#include "ToolsFixture.h"
#include "core/TimeManager.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderFrame.h"
#include "engine/ui/Text.h"
#include "entities/PlayerData.h"
#include "entities/records/RoleData.h"
#include "world/MapData.h"

// The editor over "MapRoot", seen from above by an orthographic main camera over an 800 x 600
// screen: one pixel is 0.01 units, the screen centre looks at (5, 0, 5), screen right is +x and
// screen up is +z.
class EditorSceneTest : public ToolsTest {
  protected:
    void SetUp() override {
        ToolsTest::SetUp();
        putTables();
        engine::Input::reset();
        PlayerData::reset();
        engine::Application::setScreenSize(800, 600);
        auto* eye = engine::GameObject::create("camera");
        eye->setTag("MainCamera");
        eye->transform()->setPosition({5, 50, 5});
        eye->transform()->setEulerAngles({90, 0, 0});
        camera = eye->addComponent<engine::Camera>();
        camera->setOrthographic(true);
        camera->setOrthographicSize(3);
        engine::GameObject::create("MapRoot");
        GlobalVar::MapEditMode = true;
        hero()->scene_id = 1001;
        auto map = std::make_shared<MapData>();
        map->gridXNum = 40;
        map->gridYNum = 40;
        map->gridWidth = 1200;
        map->gridHeight = 1200;
        map->gridData.assign(40, std::vector<std::int32_t>(40, 0));
        map->areaData.assign(40, std::vector<std::int32_t>(40, 0));
        editor().OnMapdata(map);
    }
    void TearDown() override {
        engine::Input::reset();
        PlayerData::reset();
        ToolsTest::TearDown();
    }
    // Tables the editor reads when it is made.
    virtual void putTables() {}
    static MapEditManager& editor() { return MapEditManager::Instance(); }
    // The screen point over world (x, z).
    static engine::Vector2 over(float x, float z) {
        return {400 + (x - 5) * 100, 300 + (z - 5) * 100};
    }
    static void press(int button, engine::Vector2 at) {
        engine::Input::setMousePosition(at);
        engine::Input::pressMouseButton(button);
        editor().Update();
        engine::Input::endFrame();
    }
    static void release(int button, engine::Vector2 at) {
        engine::Input::setMousePosition(at);
        engine::Input::releaseMouseButton(button);
        editor().Update();
        engine::Input::endFrame();
    }
    static const JumpPointData::List& jumps() { return *JumpPointData::GetJumpPointList(1001); }

    engine::Camera* camera = nullptr;
};
