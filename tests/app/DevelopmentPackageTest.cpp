#include <algorithm>
#include <filesystem>
#include <string>

#include "app/BootFixture.h"
#include "core/GlobalVar.h"
#include "data/QOR_ConfigParser.h"
#include "engine/lua/LuaState.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "entities/PlayerData.h"
#include "entities/RolePlayer.h"
#include "entities/core/ThingUtil.h"
#include "entities/records/RoleData.h"
#include "tools/JumpPointData.h"
#include "tools/MapEditManager.h"
#include "tools/NPCSpawnData.h"
#include "tools/PointCollectTool.h"
#include "tools/TestMain.h"
#include "tools/TestTetris.h"
#include "tools/TetrisFileManager.h"
#include "world/MapData.h"
#include "world/MapDraw.h"
#include "world/MapUtil.h"
#include "world/QOR_MapConfigData.h"

#include <luajit-2.1/lua.hpp>

namespace {

constexpr int kEditorScene = 10101;
constexpr int kBlockBit = 1;

// The development package as the README opens it: its first scene is the development scene,
// whose driver enters map-edit mode; the tools are played through their panels with the pointer
// and the files they write are read back by the game's own readers.
class DevelopmentPackageTest : public BootTest {
  protected:
    void SetUp() override {
        BootTest::SetUp();
        std::filesystem::copy(std::string(RPG_BINARY_DIR) + "/devpackage", temp / "pkg",
                              std::filesystem::copy_options::recursive);
        // As in a project: the tools' tables under the data folder, the maps beside it.
        engine::Application::setDataFolder(temp / "project/Assets");
        engine::Input::reset();
        // As the client runs it: the drawing places the screen's canvas.
        engine::RenderSystem::attach();
    }
    void TearDown() override {
        engine::Input::reset();
        engine::SceneManager::reset();
        engine::RenderSystem::reset();
        NPCSpawnData::reset();
        JumpPointData::reset();
        PointCollectTool::reset();
        MapEditManager::reset();
        TestTetris::reset();
        PlayerData::reset();
        QOR_ConfigParser::reset();
        QOR_MapConfigData::reset();
        MapDraw::LoadAll = false;
        MapUtil::mapData = nullptr;
        ThingUtil::reset();
        RolePlayer::setHero(nullptr);
        GlobalVar::reset();
        BootTest::TearDown();
    }

    static MapEditManager& editor() { return MapEditManager::Instance(); }
    static engine::GameObject* object(const std::string& path) {
        engine::GameObject* found = engine::GameObject::find(path);
        EXPECT_NE(found, nullptr) << path;
        return found;
    }
    // The pointer moves there, then the left button goes down and up, a frame each.
    void moveTo(engine::Vector2 at) {
        engine::Input::setMousePosition(at);
        frame();
    }
    void press(engine::Vector2 at) {
        moveTo(at);
        engine::Input::pressMouseButton(0);
        frame();
    }
    void release(engine::Vector2 at) {
        moveTo(at);
        engine::Input::releaseMouseButton(0);
        frame();
    }
    void click(engine::Vector2 at) {
        press(at);
        release(at);
    }
    void clickOn(const std::string& path) {
        if (engine::GameObject* target = object(path)) {
            const engine::Vector3 p = target->transform()->position();
            click({p.x, p.y});
        }
    }
    // The map cell under a screen point, as the editor's pick finds it.
    static std::pair<int, int> cellUnder(engine::Vector2 screen) {
        const auto hit = engine::Physics::raycast(
            engine::Camera::main()->screenPointToRay({screen.x, screen.y, 0}), 1000);
        EXPECT_TRUE(hit && hit->object && hit->object->name() == "MapRoot");
        if (!hit) return {-1, -1};
        return {static_cast<int>(hit->point.x / kCell), static_cast<int>(hit->point.z / kCell)};
    }
    std::filesystem::path data(std::string_view suffix) const {
        return engine::Application::dataFolder().string() + std::string(suffix);
    }
    std::string read(const std::filesystem::path& path) const {
        auto text = engine::FileSystem::readAllText(path);
        EXPECT_TRUE(text) << path;
        return text.value_or("");
    }
    // A Lua table file as the game's Lua loader runs it: the chunk's one result.
    std::vector<engine::Value> luaRead(engine::LuaState& lua, std::string_view suffix,
                                       const std::string& expression) {
        lua.push(engine::Value(read(data(suffix))));
        lua_setglobal(lua.native(), "text");
        return lua.doString("local cfg = assert(loadstring(text))() return " + expression);
    }

    static constexpr float kCell = 0.3f;
};

TEST_F(DevelopmentPackageTest, TheToolsEditAMapAndALayoutAndTheGameReadsWhatTheyWrote) {
    ASSERT_TRUE(engine::SceneManager::loadScene("Start"));
    // The shown map: the editor reads the tables when it is made, so it is not asked before.
    ASSERT_TRUE(runUntil([] { return MapUtil::mapData != nullptr; }));
    ASSERT_NE(editor().curMapData, nullptr);
    EXPECT_TRUE(GlobalVar::MapEditMode);
    EXPECT_EQ(MapEditManager::heroScene(), kEditorScene);
    EXPECT_EQ(editor().monsterProtos.size(), 2u) << "the tables' numeric model ids are taken";
    EXPECT_EQ(editor().npcProtos.size(), 1u);
    // The loading screen over the scene goes once the map is in and its least time is up.
    ASSERT_TRUE(runUntil([] { return !GlobalVar::isMapLoading; }));
    const MapData& shown = *editor().curMapData;

    // The walk mask: the block pen over walkable cells at the screen's centre.
    const engine::Vector2 centre{640, 360};
    const auto [cx, cy] = cellUnder(centre);
    ASSERT_EQ(shown.getFlag(cx, cy) & kBlockBit, 0);
    clickOn("UIRoot/MapEditor/BtnBlockPen");
    EXPECT_EQ(editor().mapFlag, kBlockBit);
    press(centre);
    release(centre);
    EXPECT_NE(shown.getFlag(cx, cy) & kBlockBit, 0) << "the pen blocked the cell";

    // A monster spawn, then a jump point dragged from one cell to another.
    clickOn("UIRoot/MapEditor/BtnSpawn");
    EXPECT_EQ(editor().curEditorMode, 1);
    click({900, 360});
    const NPCSpawnData::List* spawns = NPCSpawnData::monsterspawnlist.find(kEditorScene);
    ASSERT_NE(spawns, nullptr);
    ASSERT_EQ(spawns->size(), 1u);
    const NPCSpawnData placed = *spawns->front();
    EXPECT_EQ(placed.protoid, 5001u);

    clickOn("UIRoot/MapEditor/BtnJump");
    press({400, 500});
    release({700, 500});
    const JumpPointData::List* jumps = JumpPointData::GetJumpPointList(kEditorScene);
    ASSERT_NE(jumps, nullptr);
    ASSERT_EQ(jumps->size(), 1u);
    const JumpPointData jump = *jumps->front();

    clickOn("UIRoot/MapEditor/BtnSave");

    // The map file by the map reader.
    MapData saved;
    const auto mapFile = temp / "project/maps/s10101/s10101.mpt";
    auto mapBytes = engine::FileSystem::readAllBytes(mapFile);
    ASSERT_TRUE(mapBytes) << mapFile;
    ASSERT_TRUE(saved.load(*mapBytes));
    EXPECT_EQ(saved.gridXNum, shown.gridXNum);
    EXPECT_EQ(saved.gridYNum, shown.gridYNum);
    EXPECT_NE(saved.getFlag(cx, cy) & kBlockBit, 0);
    EXPECT_EQ(saved.gridData, shown.gridData);

    // The spawn and jump-point tables by the table store, as the configuration pack gives them.
    auto& store = QOR_ConfigManager::getInstance();
    store.putTable("monster_spawn_cfg",
                   *engine::JsonReader::parse(read(data(NPCSpawnData::kMonsterJson))));
    store.putTable("jumppoint_cfg",
                   *engine::JsonReader::parse(read(data(JumpPointData::kClientFile))));
    QOR_ConfigParser::reset();
    QOR_MapConfigData::reset();
    const auto* stored = QOR_ConfigParser::getInstance().GetMonsterSpawnList(kEditorScene, 5001);
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->size(), 1u);
    EXPECT_FLOAT_EQ(stored->front().px, placed.px);
    EXPECT_FLOAT_EQ(stored->front().py, placed.py);
    const engine::Json* jumpRows = QOR_MapConfigData::getMapConfig(kEditorScene).jump();
    ASSERT_NE(jumpRows, nullptr);
    ASSERT_EQ(jumpRows->size(), 1u);
    const engine::Json& row = jumpRows->begin().value();
    EXPECT_NEAR(row.at("posX").get<double>(), jump.posX, 0.005);
    EXPECT_NEAR(row.at("targetX").get<double>(), jump.targetX, 0.005);
    // ... and the server's Lua copies by the Lua loader.
    engine::LuaState lua;
    auto monster = luaRead(lua, NPCSpawnData::kMonsterLua, "#cfg, cfg[1].sceneid, cfg[1].protoid");
    ASSERT_EQ(monster.size(), 3u);
    EXPECT_EQ(monster[0].asInt(), 1);
    EXPECT_EQ(monster[1].asInt(), kEditorScene);
    EXPECT_EQ(monster[2].asInt(), 5001);
    auto jumpLua = luaRead(lua, JumpPointData::kServerFile, "#cfg, cfg[1].targetY");
    ASSERT_EQ(jumpLua.size(), 2u);
    EXPECT_EQ(jumpLua[0].asInt(), 1);
    EXPECT_NEAR(jumpLua[1].asFloat(), jump.targetY, 0.005);

    // The dungeon layout tool: pieces made and laid out, one dragged to a free place, saved.
    clickOn("UIRoot/MapEditor/BtnLayout");
    frames(3);
    EXPECT_EQ(editor().curEditorMode, -1) << "no map editing under the layout tool";
    TestTetris* layout = TestTetris::Intance();
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(layout->m_TetrisDupList.size(), 1u);
    clickOn("UIRoot/LayoutPanel/BtnPieces");
    EXPECT_EQ(layout->TetrisCellList.size(), 6u);
    clickOn("UIRoot/LayoutPanel/BtnLayout");
    // The piece on the first covered cell is taken there and goes to the first place, from the
    // last row up, where it fits.
    const auto first = std::find_if(layout->TetrisMapList.begin(), layout->TetrisMapList.end(),
                                    [](const auto& cell) { return cell->state != 0; });
    ASSERT_NE(first, layout->TetrisMapList.end());
    const int held = (*first)->index;
    const auto piece = layout->GetTerisCellById((*first)->CellId);
    ASSERT_NE(piece, nullptr);
    const engine::Vector2 from = piece->m_CurFirstItemInMap;
    const auto cellAt = [](int x, int y) {
        return object("UIRoot/LayoutPanel/Grid/MapItem" + std::to_string(y * 15 + x));
    };
    const auto screenOf = [](engine::GameObject* o) {
        const engine::Vector3 p = o->transform()->position();
        return engine::Vector2{p.x, p.y};
    };
    const engine::Vector2 grab = screenOf(cellAt(held % 15, held / 15));
    // A drag as a hand makes it: down on the piece, a few pixels to start it, then across.
    const auto dragTo = [&](engine::Vector2 to) {
        press(grab);
        moveTo({grab.x + 12, grab.y});
        moveTo({to.x + 12, to.y});
        release({to.x + 12, to.y});
    };
    bool moved = false;
    for (int y = 5; y >= 0 && !moved; --y) {
        for (int x = 0; x < 15 && !moved; ++x) {
            dragTo(screenOf(cellAt(x, y)));
            moved = piece->m_CurFirstItemInMap != from;
        }
    }
    ASSERT_TRUE(moved) << "the piece found a free place";
    clickOn("UIRoot/LayoutPanel/BtnSave");

    // The editor file by the layout reader, the game's Lua table by the Lua loader.
    const auto levels = TetrisFileManager::LoadFromClient();
    ASSERT_EQ(levels.size(), 1u);
    const auto& level = *levels.front();
    ASSERT_EQ(level.TetrisCellList.size(), layout->TetrisCellList.size());
    const auto again = std::find_if(level.TetrisCellList.begin(), level.TetrisCellList.end(),
                                    [&](const auto& cell) { return cell->id == piece->id; });
    ASSERT_NE(again, level.TetrisCellList.end());
    EXPECT_EQ((*again)->m_CurFirstItemInMap, piece->m_CurFirstItemInMap);
    EXPECT_EQ((*again)->typeName(), piece->typeName());
    const auto covered = std::count_if(layout->TetrisMapList.begin(), layout->TetrisMapList.end(),
                                       [](const auto& cell) { return cell->state != 0; });
    EXPECT_EQ(static_cast<std::int64_t>(level.TetrisMapList.size()), covered);
    auto game =
        luaRead(lua, TetrisFileManager::kClientLua, "#cfg, #cfg[1].tetris_cell, #cfg[1].map_cell");
    ASSERT_EQ(game.size(), 3u);
    EXPECT_EQ(game[0].asInt(), 1);
    EXPECT_EQ(game[1].asInt(), static_cast<std::int64_t>(layout->TetrisCellList.size()));
    EXPECT_EQ(game[2].asInt(), covered);
    EXPECT_EQ(read(data(TetrisFileManager::kServerLua)), read(data(TetrisFileManager::kClientLua)));
}

}  // namespace
