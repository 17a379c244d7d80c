#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/InsertionOrderedMap.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Ref.h"
#include "tools/JumpPointData.h"
#include "tools/MonsterProto.h"
#include "tools/NPCSpawnData.h"
#include "world/Cell.h"

class MapData;
class ThingPlayer;
namespace engine {
class GameObject;
class Material;
class Texture;
}  // namespace engine

// The map editor's controller in the development scene: the map being edited, the editing mode
// and its settings, the placeable prototypes, the selections, the scene list and the save and
// clean-up commands the editor panel calls. One instance, made on first use; outside map-edit
// mode it keeps only empty containers. Main thread only.
class MapEditManager {
  public:
    static MapEditManager& Instance();
    // Forgets the instance (tests).
    static void reset();

    static constexpr std::int32_t MAPMASK_SIZE = 1024;
    static constexpr engine::Color nullColor{0, 0, 0, 0};

    std::vector<std::shared_ptr<MonsterProto>> monsterProtos;
    std::vector<std::shared_ptr<MonsterProto>> npcProtos;
    std::int32_t monsterIndex = 0;
    std::vector<std::string> monsterLabels;
    std::vector<std::string> npcLabels;
    std::int32_t curEditorMode = 0;
    std::int32_t mapFlag = 0;
    std::int32_t mapArea = 0;
    engine::Color penColor{0, 0, 0, 1};
    std::int32_t penSize = 0;
    bool npcMode = false;
    static constexpr int kPenSide = 32;
    std::shared_ptr<engine::Texture> mapDataMask;
    std::shared_ptr<engine::Texture> mapEditPen;
    std::array<std::array<engine::Color, kPenSide>, kPenSide> penColorArray{};
    engine::Ref<engine::GameObject> mapDataObject;
    engine::Ref<engine::GameObject> mapPenObject;
    std::shared_ptr<ThingPlayer> selected_target;
    std::shared_ptr<JumpPointData> selected_jumppoint;
    std::vector<std::int32_t> mapIDs;
    std::vector<std::string> mapNames;
    std::shared_ptr<MapData> curMapData;
    bool midMouseDown = false;
    engine::Vector3 lastMidMousePos;
    engine::Vector2 lastCameraPos;
    JumpPointData m_curOperateJump{0, 0, 0, 0};
    bool gShowNavMesh = true;
    float DEFAULT_Y = -0.1f;

    using Outline = std::vector<engine::Vector3>;
    // Areas and holes in the order they were found.
    engine::InsertionOrderedMap<std::int32_t, std::vector<std::int32_t>> BlockIncludeMap;
    engine::InsertionOrderedMap<std::int32_t, Outline> BlockPolySet;
    engine::InsertionOrderedMap<std::int32_t, Outline> HolePointsSet;
    engine::InsertionOrderedMap<std::int32_t, Outline> AreaPolySet;
    engine::InsertionOrderedMap<std::int32_t, Outline> SimpleAreaPolySet;
    engine::InsertionOrderedMap<std::int32_t, std::vector<int>> AreaTriangleIndex;
    engine::InsertionOrderedMap<std::int32_t, std::vector<engine::Vector2>> AreaTriangleVertex;
    engine::Vector3 AreaStartPoint;
    engine::Vector3 AreaEndPoint;
    std::vector<Cell> celllist;
    std::vector<engine::Ref<engine::GameObject>> gMeshObject;

    // A help line of the editor's view.
    struct HelpLine {
        engine::Vector3 from;
        engine::Vector3 to;
        engine::Color color;
    };

    // The per-frame step: zoom, the mode's mouse and key handling, the area outlines.
    void Update();
    // The picked point on "MapRoot" under the mouse; the pen follows it and the readout shows it.
    std::optional<engine::Vector3> mapPick();
    void ShowMousePos(float px, float py);
    // The world changed scenes: the editor follows the shown map and shows the scene's spawns.
    void OnChangeScene();
    // Mode 1: place, select, turn and delete spawn markers.
    void updateMonsterPlace();
    void SetMonsterDir(std::int32_t dir);
    // Every stored spawn of the hero's scene as a live marker.
    void GenerateCurMonster();
    // Mode 2: draw, pick, re-draw and delete jump points.
    void updateAddJumpPoint();
    // The current scene's jump points, the picked one red, each tinting the material in turn;
    // none outside mode 2.
    std::vector<HelpLine> DrawJumpPoint(engine::Material& mat);
    // The hero's scene, which every editing command acts on.
    static std::int32_t heroScene();

    // A map read by the renderer becomes the edited map and is shown on the mask.
    void OnMapdata(std::shared_ptr<MapData> data);

    void UpdatePenSize(std::int32_t _pensize, bool forceUpdate);
    void UpdatePenColor(std::int32_t flag, std::int32_t area);
    // Mode 0 at a pick of "MapRoot": the left button paints the pen, the right one logs the cell.
    void updateSetMask(engine::Vector3 hit);
    // Every cell blocked, area 0.
    void resetMapMask();
    void SetMapData(std::int32_t x, std::int32_t y, engine::Color color);

    const MonsterProto* GetMonsterProto(std::uint32_t protoid) const;
    const MonsterProto* GetNpcProto(std::uint32_t protoid) const;

    // The scene list from "scenes_cfg": ids and "name(id)" labels in table order.
    void updateMapDirs();
    // Moves the hero to the scene; the world loads its map.
    void changeMap(std::int32_t scene_id);
    // Writes the edited map as the scene's map file under the editor's map folder.
    bool SaveCurMapdata();
    void saveMonsterSpawns();
    void saveNPCSpawns();
    void saveJumpPoint();
    // Drops the editor data of scenes that "scenes_cfg" no longer lists and rewrites the files.
    void CleanEmptyMapData();
    // The sub-folders of theFolder down to depth + 1 levels, each followed by its own; hidden
    // folders and what lies below them are left out.
    static void checkFloderDir(const std::filesystem::path& theFolder,
                               std::vector<std::filesystem::path>& dirs, std::int32_t depth);

    // Traces the blocked islands inside walkable areas and thins them into hole outlines.
    void generateAreaBlock();
    // Traces every walkable region and installs its navigation triangles on the edited map:
    // type 1 without holes, any other type with the holes of the last generateAreaBlock.
    void generateAreaPoly(std::int32_t type);
    void removeMeshObject();
    // The thinned outlines as debug lines, once per rendered frame.
    void DrawAreaPoly() const;

  private:
    MapEditManager();
    void UpdateMapScale();
    // The middle button drags the map along with the mouse.
    void UpdateDragMap();
    // The mask and pen quads under "MapRoot", and the collider the map pick hits.
    void OnSetMapRoot();
    void repaintMask();
    // The marker of a placed exit or of a stored one: a portal to the spawn's target scene.
    void showExit(const NPCSpawnData& spawn);
    void select(const std::shared_ptr<ThingPlayer>& target);
    void setMaskPixel(std::int32_t x, std::int32_t y, engine::Color color);
    void startTrace(std::int32_t x, std::int32_t y, std::int32_t areaid, bool walk);
    void generateHolepoints();
    void generateSimplePoly();
    void generateSimplePoly2();
    // The even sample cells, column by column.
    template <typename Visit>
    void eachSampleCell(Visit visit) const;
    // Appends the cells of one area from triangle corners (p0, p1, p2 each), linked pairwise.
    void addAreaCells(const std::vector<engine::Vector2>& corners);
    void installCells();
    void showMesh(std::vector<engine::Vector3> vertices, std::vector<std::uint32_t> triangles);
    void buildPrototypes();
};
