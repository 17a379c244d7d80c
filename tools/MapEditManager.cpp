/*
 * Runs the map editor: each frame the current mode paints walk and area flags, places monsters and
 * NPCs, edits jump points or hands over to the point collector. Mouse picks give a world position
 * whose x and z lead to a grid cell, and painting changes the map data and the mask picture
 * together. The navigation mesh is built in stages: flags are traced to outlines, outlines are
 * simplified and cut into triangles, and the linked triangles go into the map. Blocked areas must
 * be generated before walkable ones if holes are to be cut out. Edits stay in memory until a save
 * or clean-up method runs.
 */
#include "tools/MapEditManager.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include <system_error>

#include "core/GlobalVar.h"
#include "data/JsonUtil.h"
#include "data/QOR_ConfigManager.h"
#include "engine/assets/Texture.h"
#include "engine/codec/Strings.h"
#include "engine/core/EarClipping.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitive.h"
#include "engine/render/Shader.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Transform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "entities/PlayerData.h"
#include "entities/core/ThingPlayer.h"
#include "entities/core/ThingUtil.h"
#include "entities/records/AnKind.h"
#include "entities/records/MonsterData.h"
#include "entities/records/RoleData.h"
#include "resources/UrlManager.h"
#include "tools/AreaTracer.h"
#include "tools/EditHelpRender.h"
#include "tools/NPCSpawnData.h"
#include "tools/PointCollectTool.h"
#include "world/CameraControl.h"
#include "world/GameWorld.h"
#include "world/MapData.h"
#include "world/MapUtil.h"
#include "world/NavMeshAgent2D.h"
#include "world/QOR_ExitData.h"

namespace {

constexpr std::string_view kMeshMaterial = "material/defaultMat";
// These two alphas also mark the cells of the pen: updateSetMask compares against them exactly to
// tell painting from erasing. They must differ from each other and from 0, which marks cells
// outside the pen.
constexpr float kPaintAlpha = 0.5f;
constexpr float kEraseAlpha = 0.2f;
constexpr int kLeftButton = 0;
constexpr int kRightButton = 1;
constexpr int kMiddleButton = 2;
constexpr float kPickDistance = 100000;
constexpr float kJumpPickRange = 0.5f;

// A static inside the function exists from its first use, so Instance does not depend on the
// start-up order of globals. After reset the next Instance call builds a new manager.
std::unique_ptr<MapEditManager>& slot() {
    static std::unique_ptr<MapEditManager> manager;
    return manager;
}

// Searches in table order and gives null when the id is unknown. The pointer is borrowed from the
// list and must not outlive it.
const MonsterProto* findProto(const std::vector<std::shared_ptr<MonsterProto>>& protos,
                              std::uint32_t protoid) {
    const auto found = std::find_if(protos.begin(), protos.end(),
                                    [&](const auto& proto) { return proto->protoid == protoid; });
    return found == protos.end() ? nullptr : found->get();
}

// Labels keep the order of the prototypes, so the same index fits both lists.
std::vector<std::string> labelsOf(const std::vector<std::shared_ptr<MonsterProto>>& protos) {
    std::vector<std::string> labels;
    for (const auto& proto : protos) labels.push_back(proto->label);
    return labels;
}

}  // namespace

MapEditManager& MapEditManager::Instance() {
    if (!slot()) slot().reset(new MapEditManager());
    return *slot();
}

void MapEditManager::reset() {
    slot().reset();
}

MapEditManager::MapEditManager() {
    // Outside edit mode the manager stays empty, without textures or map; this is why methods such
    // as setMaskPixel test for null.
    if (!GlobalVar::MapEditMode) return;
    buildPrototypes();
    NPCSpawnData::LoadSpawnFromClient();
    JumpPointData::LoadFromClient();
    mapDataMask = std::make_shared<engine::Texture>(MAPMASK_SIZE, MAPMASK_SIZE, "mapDataMask");
    mapEditPen = std::make_shared<engine::Texture>(kPenSide, kPenSide, "mapEditPen");
    // The alpha is set before UpdatePenSize, which copies the colour into the pen's cells, and
    // both textures exist before OnSetMapRoot puts them on their quads.
    penColor.a = kEraseAlpha;
    UpdatePenSize(3, false);
    updateMapDirs();
    OnSetMapRoot();
}

namespace {

engine::Color32 bytesOf(engine::Color color) {
    const auto byte = [](float v) {
        // Clamped first, so that a value outside 0 to 1 cannot wrap in the byte. 0.5 gives 127.5,
        // which rounds to 128.
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    return {byte(color.r), byte(color.g), byte(color.b), byte(color.a)};
}

// The mask's colour of a walk-flag value: single flags have their own, combinations black.
engine::Color flagColor(std::int32_t flag) {
    switch (flag) {
        case 0:
            return {0, 0, 0, 0};
        case 1:
            return {1, 0, 0, 0.5f};
        case 2:
            return {0, 0, 1, 0.5f};
        case 4:
            return {0, 1, 0, 0.5f};
        case 8:
            return {1, 1, 0, 0.5f};
        default:
            return {0, 0, 0, 0.5f};
    }
}

// The named child of the root, else a new quad; lying in the map's x-z plane.
engine::GameObject* quadUnder(engine::GameObject* root, const std::string& name,
                              engine::Vector3 scale, engine::Vector3 position,
                              const std::shared_ptr<engine::Texture>& texture) {
    // An existing child is used again, so a repeated OnSetMapRoot does not pile up quads under the
    // root; its placement and material are set anew each time.
    engine::Transform* found = root->transform()->find(name);
    engine::GameObject* quad =
        found ? found->gameObject() : engine::Primitive::create(engine::PrimitiveType::Quad);
    quad->setName(name);
    quad->transform()->setParent(root->transform(), false);
    quad->transform()->setLocalEulerAngles({90, 0, 0});
    quad->transform()->setLocalScale(scale);
    quad->transform()->setLocalPosition(position);
    // A picture only: the map pick goes through it to the root's box, from either side.
    quad->setLayer(engine::LayerMask::nameToLayer("Ignore Raycast"));
    if (auto* renderer = quad->getComponent<engine::MeshRenderer>()) {
        auto material =
            std::make_shared<engine::Material>(engine::Shader::find("Unlit/Transparent"));
        material->setTexture(engine::Material::kMainTexture, texture);
        renderer->setSharedMaterial(std::move(material));
    }
    return quad;
}

}  // namespace

void MapEditManager::OnSetMapRoot() {
    engine::GameObject* root = engine::GameObject::find("MapRoot");
    if (!root) {
        engine::Log::error("MapEditManager: the scene has no MapRoot; the mask cannot be shown");
        return;
    }
    constexpr float kSide = MAPMASK_SIZE * AreaTracer::kCellSize;
    // A quad is centred on its position, so half a side in x and z puts its corner on the root's
    // origin, where cell 0,0 begins.
    mapDataObject =
        quadUnder(root, "mask", {kSide, kSide, 1}, {kSide / 2, -0.005f, kSide / 2}, mapDataMask);
    // This box is what mapPick hits, since the quads are on a layer that rays ignore. It is added
    // only when absent, so a second call does not stack another one.
    if (!root->getComponent<engine::BoxCollider>()) {
        auto* collider = root->addComponent<engine::BoxCollider>();
        collider->setSize({kSide, 0.01f, kSide});
        collider->setCenter({kSide / 2, 0, kSide / 2});
    }
    constexpr float kPen = kPenSide * AreaTracer::kCellSize;
    mapPenObject = quadUnder(root, "pen", {kPen, kPen, 1}, {0, -0.02f, 0}, mapEditPen);
}

void MapEditManager::OnMapdata(std::shared_ptr<MapData> data) {
    curMapData = std::move(data);
    if (engine::Camera* camera = engine::Camera::main()) {
        // With a near plane at -100 the camera also draws things up to 100 units behind its own
        // position.
        camera->setNearClipPlane(-100);
        camera->setFarClipPlane(200);
        if (auto* help = camera->gameObject()->getComponent<EditHelpRender>())
            help->setEnabled(true);
    }
    repaintMask();
}

void MapEditManager::setMaskPixel(std::int32_t x, std::int32_t y, engine::Color color) {
    // The pen may hang over the border and a map may be larger than the mask, so pixels outside
    // the picture are dropped here for all callers.
    if (!mapDataMask || x < 0 || y < 0 || x >= MAPMASK_SIZE || y >= MAPMASK_SIZE) return;
    mapDataMask->setPixel(x, y, bytesOf(color));
}

void MapEditManager::repaintMask() {
    if (!curMapData) return;
    // Runs over the grid of the current map, one mask pixel per cell, so the picture shows the
    // stored flags and not earlier strokes.
    for (std::int32_t py = 0; py < curMapData->gridYNum; ++py) {
        for (std::int32_t px = 0; px < curMapData->gridXNum; ++px) {
            setMaskPixel(px, py, flagColor(curMapData->getFlag(px, py)));
        }
    }
}

void MapEditManager::SetMapData(std::int32_t x, std::int32_t y, engine::Color color) {
    setMaskPixel(x, y, color);
}

void MapEditManager::UpdatePenSize(std::int32_t _pensize, bool forceUpdate) {
    // A change of colour leaves the size equal, so UpdatePenColor forces the refill that this test
    // would skip.
    if (_pensize == penSize && !forceUpdate) return;
    penSize = _pensize;
    for (int i = 0; i < kPenSide; ++i) {
        for (int j = 0; j < kPenSide; ++j) {
            const int di = i - kPenSide / 2;
            const int dj = j - kPenSide / 2;
            // A disc around the middle cell, compared by squares: at size 3 the offset 2,2 gives 8
            // and is inside, while 3,1 gives 10 and is outside. Outside cells get alpha 0, which
            // updateSetMask leaves alone.
            const engine::Color color =
                di * di + dj * dj > penSize * penSize ? engine::Color{0, 0, 0, 0} : penColor;
            penColorArray[i][j] = color;
            if (mapEditPen) mapEditPen->setPixel(i, j, bytesOf(color));
        }
    }
}

void MapEditManager::UpdatePenColor(std::int32_t flag, std::int32_t area) {
    if (area == mapArea && flag == mapFlag) return;
    mapFlag = flag;
    mapArea = area;
    engine::Log::info("updatepencolor");
    penColor.a = kPaintAlpha;
    const auto rgb = [&](float r, float g, float b) {
        penColor.r = r;
        penColor.g = g;
        penColor.b = b;
    };
    // The lowest set bit decides the colour, so flag 6 (2 and 4) shows blue. The area is looked at
    // only when none of the four bits is set.
    if (flag & 1) {
        rgb(1, 0, 0);
    } else if (flag & 2) {
        rgb(0, 0, 1);
    } else if (flag & 4) {
        rgb(0, 1, 0);
    } else if (flag & 8) {
        rgb(1, 1, 0);
    } else if (area == 10) {
        rgb(0.5f, 0.5f, 1);
    }
    // No flag and no area means erasing: the alpha tells updateSetMask to clear the mask pixel,
    // while the pen is still drawn faintly.
    if (flag == 0 && area <= 0) penColor.a = kEraseAlpha;
    UpdatePenSize(penSize, true);
}

void MapEditManager::updateSetMask(engine::Vector3 hit) {
    // The map lies in the x-z plane, so z gives the row. The cast drops the fraction, which puts
    // the whole width of a cell on one index.
    const auto cx = static_cast<std::int32_t>(hit.x / AreaTracer::kCellSize);
    const auto cy = static_cast<std::int32_t>(hit.z / AreaTracer::kCellSize);
    // True for as long as the button is held, so moving the mouse paints a stroke, one pen print
    // per frame. The left button wins when both are down.
    if (engine::Input::getMouseButton(kLeftButton)) {
        if (!curMapData) return;
        for (int i = 0; i < kPenSide; ++i) {
            for (int j = 0; j < kPenSide; ++j) {
                const engine::Color pen = penColorArray[i][j];
                // Exact comparison works because the alphas are copied from the two constants
                // without any arithmetic.
                if (pen.a != kPaintAlpha && pen.a != kEraseAlpha) continue;
                const std::int32_t px = cx - kPenSide / 2 + i;
                const std::int32_t py = cy - kPenSide / 2 + j;
                setMaskPixel(px, py, pen.a == kPaintAlpha ? pen : nullColor);
                // Erasing goes through here as well: mapArea and mapFlag then hold the values that
                // clear the cell, and only the mask colour differs.
                curMapData->setAreaFlag(px, py, mapArea);
                curMapData->setFlag(px, py, mapFlag);
            }
        }
        return;
    }
    if (engine::Input::getMouseButton(kRightButton)) {
        // Reads the map now being shown, which need not be the one being edited until
        // OnChangeScene has brought them together.
        const MapData* shown = MapUtil::mapData.get();
        if (!shown) return;
        engine::Log::info("Area:" + std::to_string(shown->getAreaFlag(cx, cy)) +
                          " WalkFlag:" + std::to_string(shown->getFlag(cx, cy)));
    }
}

void MapEditManager::resetMapMask() {
    if (!curMapData) return;
    // The whole picture turns to the colour flagColor gives flag 1, also beyond the edge of a
    // smaller map.
    for (std::int32_t y = 0; y < MAPMASK_SIZE; ++y) {
        for (std::int32_t x = 0; x < MAPMASK_SIZE; ++x) setMaskPixel(x, y, {1, 0, 0, 0.5f});
    }
    // The data follows the mask: area 0 and walk flag 1 in every cell of the grid, so a later
    // repaint shows the same red.
    for (std::int32_t py = 0; py < curMapData->gridYNum; ++py) {
        for (std::int32_t px = 0; px < curMapData->gridXNum; ++px) {
            curMapData->setAreaFlag(px, py, 0);
            curMapData->setFlag(px, py, 1);
        }
    }
}

void MapEditManager::buildPrototypes() {
    monsterProtos = MonsterProto::fromTable("monster_cfg");
    monsterLabels = labelsOf(monsterProtos);
    npcProtos = MonsterProto::fromTable("npc_cfg");
    npcLabels = labelsOf(npcProtos);
}

const MonsterProto* MapEditManager::GetMonsterProto(std::uint32_t protoid) const {
    return findProto(monsterProtos, protoid);
}

const MonsterProto* MapEditManager::GetNpcProto(std::uint32_t protoid) const {
    return findProto(npcProtos, protoid);
}

void MapEditManager::updateMapDirs() {
    mapIDs.clear();
    mapNames.clear();
    const QOR_ConfigManager::Tree scenes =
        QOR_ConfigManager::getInstance().getJsonTable("scenes_cfg");
    if (!scenes || !scenes->is_object()) return;
    for (const auto& [key, row] : scenes->items()) {
        try {
            // Both values are read before either list grows, so a row that throws leaves mapIDs
            // and mapNames equally long. A row without a name still gets a label, such as "(12)"
            // for id 12.
            const std::int32_t id = JsonUtil::getInt(&row, "id");
            const std::string name = JsonUtil::getString(&row, "name").value_or("");
            mapIDs.push_back(id);
            mapNames.push_back(name + "(" + std::to_string(id) + ")");
        } catch (const std::invalid_argument& error) {
            engine::Log::error("scenes_cfg row " + key +
                               " is left out of the map list: " + error.what());
        }
    }
}

void MapEditManager::changeMap(std::int32_t scene_id) {
    GameWorld* world = GlobalVar::gameWorld.get();
    if (!world) {
        engine::Log::error("changeMap: no world to switch yet");
        return;
    }
    const std::shared_ptr<RoleData>& hero = PlayerData::getInstance().data();
    if (!hero) {
        engine::Log::error("changeMap: no hero to move yet");
        return;
    }
    // heroScene reads this field, so from here on spawns, jump points and the saved map belong to
    // the new scene.
    hero->scene_id = scene_id;
    world->changeScene(scene_id, false);
}

bool MapEditManager::SaveCurMapdata() {
    if (!curMapData) {
        engine::Log::error("SaveCurMapdata: no map is being edited");
        return false;
    }
    // The file is named by the hero's scene, not by the map object: scene 12 goes to
    // maps/s12/s12.mpt under the editor's map path.
    const std::string scene = std::to_string(heroScene());
    const std::filesystem::path file =
        UrlManager::EditorMapPath() + "maps/s" + scene + "/s" + scene + ".mpt";
    std::error_code error;
    // This overload reports into the error code and does not throw. The code is not examined; the
    // caller learns the outcome from the result of the save.
    std::filesystem::create_directories(file.parent_path(), error);
    return curMapData->save(file.string());
}

void MapEditManager::saveMonsterSpawns() {
    NPCSpawnData::SaveToClient();
    NPCSpawnData::SaveToServer();
}

void MapEditManager::saveNPCSpawns() {
    NPCSpawnData::SaveNPCToClient();
    NPCSpawnData::SaveNPCToServer();
}

void MapEditManager::saveJumpPoint() {
    JumpPointData::SaveToClient();
    JumpPointData::SaveToServer();
}

void MapEditManager::CleanEmptyMapData() {
    PointCollectTool::getInstance().CleanEmptySceneData();
    JumpPointData::CleanEmptySceneData();
    NPCSpawnData::CleanEmptySceneData();
}

void MapEditManager::checkFloderDir(const std::filesystem::path& theFolder,
                                    std::vector<std::filesystem::path>& dirs, std::int32_t depth) {
    // Depth 0 lists the direct subfolders and depth 1 also theirs. A folder is entered in the list
    // before its children.
    if (depth < 0) return;
    std::error_code error;
    // With an error code an unreadable or missing folder gives an empty loop instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(theFolder, error)) {
        if (!entry.is_directory(error)) continue;
        if (entry.path().filename().string().starts_with(".")) continue;
        dirs.push_back(entry.path());
        checkFloderDir(entry.path(), dirs, depth - 1);
    }
}

// Visits every second cell in both directions, a quarter of the grid: a 5 by 4 grid gives x 0 and
// 2 with y 0 and 2. An area is found if it covers a cell with both numbers even. The scan goes
// through y before moving on in x, an order generateAreaBlock depends on. The caller makes sure
// that a map is set.
template <typename Visit>
void MapEditManager::eachSampleCell(Visit visit) const {
    const MapData& map = *curMapData;
    for (std::int32_t i = 0; i < map.gridXNum / 2; ++i) {
        for (std::int32_t j = 0; j < map.gridYNum / 2; ++j) visit(2 * i, 2 * j);
    }
}

void MapEditManager::startTrace(std::int32_t x, std::int32_t y, std::int32_t areaid, bool walk) {
    // The given cell must belong to the area, since the trace sets out from it. The walk flag
    // picks both the kind of outline and the set that receives it, replacing an earlier outline
    // under the same number.
    AreaTracer tracer(*curMapData, walk, DEFAULT_Y);
    Outline& target = walk ? AreaPolySet[areaid] : BlockPolySet[areaid];
    target = tracer.trace(x, y);
    AreaStartPoint = AreaEndPoint = tracer.startPoint();
}

void MapEditManager::generateAreaBlock() {
    BlockPolySet.clear();
    BlockIncludeMap.clear();
    if (curMapData) {
        std::set<std::int32_t> traced;
        // The walkable area the scan passed last. A blocked area met next is filed as a hole of
        // it: walkable area 1 followed by blocked area 7 gives BlockIncludeMap[1] the entry 7.
        std::int32_t key = 0;
        eachSampleCell([&](std::int32_t px, std::int32_t py) {
            const std::int32_t area = curMapData->getAreaFlag(px, py);
            const bool walkable = curMapData->isWalk(px, py);
            if (walkable) key = area;
            // The insert comes last in the test, so an area number is used up by its first blocked
            // cell, and each blocked area is traced once.
            if (area <= 0 || walkable || !traced.insert(area).second) return;
            BlockIncludeMap[key].push_back(area);
            startTrace(px, py, area, false);
        });
    }
    // Runs without a map too, so that old holes and their meshes disappear.
    generateHolepoints();
}

void MapEditManager::generateHolepoints() {
    removeMeshObject();
    HolePointsSet.clear();
    for (const auto& [hole, outline] : BlockPolySet) {
        // Fewer than three points enclose nothing to cut out. Such a block gets no entry, so
        // generateSimplePoly2 may find a listed hole missing.
        if (outline.size() < 3) continue;
        Outline points = AreaTracer::simplify(outline, false);
        // Holes are kept in the reverse of the traced order and at height 0, the same plane in
        // which generateSimplePoly2 puts the outer outline before cutting.
        std::reverse(points.begin(), points.end());
        for (engine::Vector3& point : points) point.y = 0;
        HolePointsSet[hole] = points;
        if (!gShowNavMesh) continue;
        if (const auto corners = engine::EarClipping::triangulate(points, {})) {
            // This form of triangulate returns corner positions, three per triangle, and not
            // indices. The mesh therefore uses them in sequence: two triangles give 0 to 5.
            std::vector<std::uint32_t> triangles(corners->size());
            std::iota(triangles.begin(), triangles.end(), 0u);
            showMesh(*corners, std::move(triangles));
        }
    }
}

// Type 1 cuts each area as if it had no holes; other values use the holes left by the last
// generateAreaBlock, which must run first for them to count. Meshes shown for the holes are
// removed here too.
void MapEditManager::generateAreaPoly(std::int32_t type) {
    removeMeshObject();
    AreaPolySet.clear();
    if (curMapData) {
        std::set<std::int32_t> traced;
        eachSampleCell([&](std::int32_t px, std::int32_t py) {
            const std::int32_t area = curMapData->getAreaFlag(px, py);
            // Walkability is tested before the insert, so a blocked cell does not use up the
            // number of an area that also has walkable cells.
            if (!curMapData->isWalk(px, py) || !traced.insert(area).second) return;
            startTrace(px, py, area, true);
        });
    }
    if (type == 1) {
        generateSimplePoly();
    } else {
        generateSimplePoly2();
    }
}

void MapEditManager::addAreaCells(const std::vector<engine::Vector2>& corners) {
    const std::size_t first = celllist.size();
    // Adding 2 to k avoids subtracting from an unsigned size, which would wrap for an empty list.
    // An incomplete last triple is ignored.
    for (std::size_t k = 0; k + 2 < corners.size(); k += 3) {
        // The second and third corners change places, which reverses the turning direction of the
        // triangle.
        Cell cell(corners[k], corners[k + 2], corners[k + 1]);
        // The index is the cell's position in the whole list, counted on across areas, so cells
        // must not be reordered or removed afterwards.
        cell.setIndex(static_cast<int>(celllist.size()));
        celllist.push_back(cell);
    }
    // Each pair of the new cells is tested once, so 20 cells take 190 checks. Starting at the
    // first new cell means that no links are made between areas.
    for (std::size_t a = first; a < celllist.size(); ++a) {
        for (std::size_t b = a + 1; b < celllist.size(); ++b) celllist[a].CheckAndLink(celllist[b]);
    }
}

void MapEditManager::generateSimplePoly() {
    celllist.clear();
    AreaTriangleVertex.clear();
    AreaTriangleIndex.clear();
    SimpleAreaPolySet.clear();
    for (const auto& [area, outline] : AreaPolySet) {
        if (outline.size() < 3) continue;
        const Outline simple = AreaTracer::simplify(outline, true);
        // The cut works on x and z alone. Points keep their order, so the resulting indices fit
        // this list and the 3D outline given to showMesh alike.
        std::vector<engine::Vector2> flat;
        for (const engine::Vector3& point : simple) flat.push_back({point.x, point.z});
        SimpleAreaPolySet[area] = simple;
        const auto indices = engine::EarClipping::triangulate(flat);
        // One area that cannot be cut does not stop the others. Its simplified outline is already
        // stored, so DrawAreaPoly still shows it.
        if (!indices) {
            engine::Log::warning("area " + std::to_string(area) +
                                 " could not be cut into triangles");
            continue;
        }
        AreaTriangleIndex[area] = *indices;
        AreaTriangleVertex[area] = flat;
        std::vector<engine::Vector2> corners;
        for (int index : *indices) corners.push_back(flat[static_cast<std::size_t>(index)]);
        addAreaCells(corners);
        if (gShowNavMesh) showMesh(simple, {indices->begin(), indices->end()});
    }
    installCells();
}

void MapEditManager::generateSimplePoly2() {
    celllist.clear();
    AreaTriangleVertex.clear();
    SimpleAreaPolySet.clear();
    for (const auto& [area, outline] : AreaPolySet) {
        if (outline.size() < 3) continue;
        Outline points = AreaTracer::simplify(outline, true);
        for (engine::Vector3& point : points) point.y = 0;
        std::vector<Outline> holes;
        // The areas in BlockIncludeMap and the outlines in HolePointsSet are joined by number
        // here; an area without blocked parts goes on with an empty list.
        if (const auto* included = BlockIncludeMap.find(area); included && !HolePointsSet.empty()) {
            for (const std::int32_t hole : *included) {
                if (const Outline* holePoints = HolePointsSet.find(hole))
                    holes.push_back(*holePoints);
            }
        }
        auto corners = engine::EarClipping::triangulate(points, holes);
        if (!corners) {
            engine::Log::warning("area " + std::to_string(area) +
                                 " could not be cut into triangles with its holes");
            // A second try without holes keeps the area walkable as a whole when its holes spoil
            // the cut. With no holes stored the first try was already that, so it is not repeated.
            if (!HolePointsSet.empty()) corners = engine::EarClipping::triangulate(points, {});
        }
        if (!corners) {
            engine::Log::warning("area " + std::to_string(area) + " gets no triangles");
            continue;
        }
        std::vector<engine::Vector2> flat;
        std::vector<engine::Vector3> vertices;
        for (const engine::Vector3& corner : *corners) {
            flat.push_back({corner.x, corner.z});
            // The cut ran at height 0; the shown triangles are lifted back to DEFAULT_Y.
            vertices.push_back({corner.x, DEFAULT_Y, corner.z});
        }
        addAreaCells(flat);
        if (!gShowNavMesh) continue;
        std::vector<std::uint32_t> triangles(vertices.size());
        std::iota(triangles.begin(), triangles.end(), 0u);
        showMesh(std::move(vertices), std::move(triangles));
    }
    installCells();
}

void MapEditManager::installCells() {
    if (!curMapData) return;
    // The agent is built on the map's own cellVector, so that is filled first. Each generation
    // replaces the agent, and with no cells the map gets one over an empty list.
    curMapData->cellVector = celllist;
    curMapData->nav = std::make_unique<NavMeshAgent2D>(
        curMapData->cellVector, curMapData->gridWidth, curMapData->gridHeight, 100, 100);
}

void MapEditManager::showMesh(std::vector<engine::Vector3> vertices,
                              std::vector<std::uint32_t> triangles) {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->vertices = std::move(vertices);
    mesh->setTriangles(std::move(triangles));
    engine::GameObject* object = engine::GameObject::create("NavMesh");
    auto* renderer = object->addComponent<engine::MeshRenderer>();
    renderer->setMesh(std::move(mesh));
    std::shared_ptr<engine::Material> material = engine::Material::fromShader(kMeshMaterial);
    // The plain colour shader stands in when the named material cannot be had, so the mesh still
    // gets a renderer material if that one loads.
    if (!material) material = engine::Material::fromShader("Unlit/Color");
    renderer->setSharedMaterial(std::move(material));
    // Remembered so that removeMeshObject can take the mesh away before the next generation.
    gMeshObject.emplace_back(object);
}

void MapEditManager::removeMeshObject() {
    for (const auto& object : gMeshObject) {
        // Entries that no longer lead to an object are passed over, and the list is emptied as a
        // whole afterwards.
        if (object) engine::Object::destroyImmediate(object.get());
    }
    gMeshObject.clear();
}

void MapEditManager::DrawAreaPoly() const {
    for (const auto& [area, outline] : SimpleAreaPolySet) {
        // Joins neighbouring points, so four points give three lines. The bound is written with k
        // + 1 because size() - 1 would wrap for an empty outline.
        for (std::size_t k = 0; k + 1 < outline.size(); ++k) {
            const engine::Vector3 from = outline[k];
            const engine::Vector3 to = outline[k + 1];
            engine::DebugDraw::line(from.x, from.y, from.z, to.x, to.y, to.z);
        }
    }
}

std::int32_t MapEditManager::heroScene() {
    const std::shared_ptr<RoleData>& hero = PlayerData::getInstance().data();
    // Scene 0 stands for "no hero yet"; callers then look under that number instead of failing.
    return hero ? hero->scene_id : 0;
}

void MapEditManager::Update() {
    // Zoom and drag come first and work in every mode. Painting gets its pick here, while the
    // monster and jump point modes call mapPick themselves, since part of their input also counts
    // with the pointer off the map.
    UpdateMapScale();
    UpdateDragMap();
    switch (curEditorMode) {
        case 0:
            if (const auto hit = mapPick()) updateSetMask(*hit);
            break;
        case 1:
            updateMonsterPlace();
            break;
        case 2:
            updateAddJumpPoint();
            break;
        case 3:
            PointCollectTool::getInstance().Update();
            break;
        default:
            break;
    }
    DrawAreaPoly();
}

void MapEditManager::UpdateMapScale() {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    // Scrolling by 1 takes the size from 5 to 4.7, which zooms in. The limits keep the view size
    // between 1 and 18.
    const float size = camera->orthographicSize() + engine::Input::mouseScrollDelta() * -0.3f;
    camera->setOrthographicSize(std::clamp(size, 1.0f, 18.0f));
}

void MapEditManager::UpdateDragMap() {
    // Goes on while a drag is running or in the frame it begins; other frames leave the camera
    // alone.
    if (!midMouseDown && !engine::Input::getMouseButtonDown(kMiddleButton)) return;
    engine::Camera* camera = engine::Camera::main();
    CameraControl* control = CameraControl::Instance();
    if (!camera || !control) return;
    const engine::Vector2 mouse = engine::Input::mousePosition();
    if (engine::Input::getMouseButtonDown(kMiddleButton)) {
        midMouseDown = true;
        // Mouse and camera positions at the press are the fixed base of the drag. Later frames
        // compute from them and not from the frame before, so rounding does not add up.
        lastMidMousePos = {mouse.x, mouse.y, 0};
        lastCameraPos = control->camPos;
    }
    if (midMouseDown) {
        const float size = camera->orthographicSize();
        // The shift grows with the view size, so the map follows the pointer similarly at any
        // zoom. At size 10, 100 pixels to the right move the camera 10 * 100 * 0.25 * 0.01 = 2.5
        // to the left.
        control->lookAt(lastCameraPos.x - size * (mouse.x - lastMidMousePos.x) * 0.25f * 0.01f,
                        lastCameraPos.y + size * (mouse.y - lastMidMousePos.y) * 0.25f * 0.01f);
    }
    // Ended after the move, so the last stretch before the release still counts.
    if (engine::Input::getMouseButtonUp(kMiddleButton)) midMouseDown = false;
}

// Finds the map point under the mouse, or nothing when it is over the interface or off the map. A
// hit also moves the pen and updates the position readout, so calling this has visible effects.
std::optional<engine::Vector3> MapEditManager::mapPick() {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return std::nullopt;
    // The scene's editor panel lies over the map: a pointer on it picks nothing below.
    if (const engine::EventSystem* events = engine::EventSystem::current();
        events && events->isPointerOverGameObject())
        return std::nullopt;
    const engine::Vector2 mouse = engine::Input::mousePosition();
    const auto hit =
        engine::Physics::raycast(camera->screenPointToRay({mouse.x, mouse.y, 0}), kPickDistance,
                                 engine::LayerMask::getMask({"Default"}));
    // The ray stops at the nearest object of the layer, so another object in front of the root's
    // box means no pick.
    if (!hit || !hit->object || hit->object->name() != "MapRoot") return std::nullopt;
    if (mapPenObject) {
        // The world position is used as a local one, which fits a MapRoot at the origin without
        // turn or scale.
        mapPenObject->transform()->setLocalPosition(
            {hit->point.x, hit->point.y - 0.01f, hit->point.z});
    }
    ShowMousePos(hit->point.x, hit->point.z);
    return hit->point;
}

void MapEditManager::ShowMousePos(float px, float py) {
    engine::GameObject* readout = engine::GameObject::find("UIRoot/MapPos");
    engine::Text* label = readout ? readout->getComponent<engine::Text>() : nullptr;
    if (!label || !curMapData) return;
    // Shows hundredths of a world unit and, in brackets, those divided by 30, both cut to whole
    // numbers: x 4.5 reads as 450 and 15.
    const auto whole = [](float v) { return std::to_string(static_cast<std::int32_t>(v)); };
    label->setText(whole(px * 100) + "," + whole(py * 100) + "(" + whole(px * 100 / 30) + "," +
                   whole(py * 100 / 30) + ")\n  MapSize:" + std::to_string(curMapData->gridWidth) +
                   "," + std::to_string(curMapData->gridHeight));
}

void MapEditManager::updateAddJumpPoint() {
    const std::int32_t scene = heroScene();
    // Handled before the pick, so Delete works wherever the pointer is.
    if (engine::Input::getKeyUp("Delete") && selected_jumppoint) {
        JumpPointData::RemoveJumpPoint(scene, selected_jumppoint->pointid);
        // The shared pointer would keep the removed point alive, and later clicks would edit a
        // record that is no longer saved.
        selected_jumppoint = nullptr;
    }
    const auto hit = mapPick();
    if (!hit) return;
    const float hx = hit->x;
    const float hz = hit->z;
    if (engine::Input::getMouseButtonUp(kMiddleButton)) {
        // Releasing the middle button selects the first point in the list with either end within
        // half a unit in x and z. A miss clears the selection.
        if (const JumpPointData::List* points = JumpPointData::GetJumpPointList(scene)) {
            const auto near = [&](float x, float y) {
                return std::fabs(hx - x) < kJumpPickRange && std::fabs(hz - y) < kJumpPickRange;
            };
            const auto found = std::find_if(points->begin(), points->end(), [&](const auto& point) {
                return near(point->posX, point->posY) || near(point->targetX, point->targetY);
            });
            selected_jumppoint = found == points->end() ? nullptr : *found;
            if (selected_jumppoint) return;
        }
    }
    // With a selection the mouse changes the stored point itself; without one it fills a scratch
    // record. Pressing sets the source and releasing the target, so one drag draws the whole line.
    JumpPointData& drawn = selected_jumppoint ? *selected_jumppoint : m_curOperateJump;
    if (engine::Input::getMouseButtonDown(kLeftButton)) {
        drawn.posX = hx;
        drawn.posY = hz;
    } else if (engine::Input::getMouseButtonUp(kLeftButton)) {
        drawn.targetX = hx;
        drawn.targetY = hz;
        // The new stored point takes over the coordinates alone, so the scratch record is free for
        // the next drag. A selected point is already in the store.
        if (!selected_jumppoint) {
            JumpPointData::AddJumpPoint(scene, drawn.posX, drawn.posY, drawn.targetX,
                                        drawn.targetY);
        }
    }
}

std::vector<MapEditManager::HelpLine> MapEditManager::DrawJumpPoint(engine::Material& mat) {
    std::vector<HelpLine> lines;
    const JumpPointData::List* points = JumpPointData::GetJumpPointList(heroScene());
    if (curEditorMode != 2 || !points) return lines;
    for (const auto& point : *points) {
        // The selected point is red and the others white. The tint goes into each line as well,
        // because the material keeps just the colour set last.
        const engine::Color tint =
            point == selected_jumppoint ? engine::Color{1, 0, 0, 1} : engine::Color{1, 1, 1, 1};
        mat.setColor("_TintColor", tint);
        lines.push_back({{point->posX, 0, point->posY}, {point->targetX, 0, point->targetY}, tint});
    }
    return lines;
}

void MapEditManager::OnChangeScene() {
    // A map the renderer took from its cache never reached OnMapdata: follow the shown one.
    if (MapUtil::mapData && MapUtil::mapData != curMapData) OnMapdata(MapUtil::mapData);
    // Markers come after the map has been followed and are built from the spawns of the hero's
    // scene. In mode 3 the collection points are rebuilt too, with the group chosen before.
    GenerateCurMonster();
    if (curEditorMode == 3) {
        PointCollectTool& tool = PointCollectTool::getInstance();
        tool.GeneratePointCollect(heroScene(), tool.group);
    }
}

void MapEditManager::select(const std::shared_ptr<ThingPlayer>& target) {
    target->selected(true);
    selected_target = target;
}

void MapEditManager::updateMonsterPlace() {
    const auto scene = static_cast<std::uint32_t>(heroScene());
    if (engine::Input::getKeyUp("Delete") && selected_target) {
        const auto id = static_cast<std::uint32_t>(selected_target->data()->roleId);
        // Removal is tried in both spawn lists because the selection does not say whether it is a
        // monster or an NPC.
        NPCSpawnData::RemoveSpawn(scene, id);
        NPCSpawnData::RemoveNPCSpawn(scene, id);
        ThingUtil::instance().removeThing(selected_target->data()->roleId);
        selected_target = nullptr;
    }
    if (engine::Input::getMouseButtonUp(kRightButton)) {
        const engine::Vector2 mouse = engine::Input::mousePosition();
        const auto picked = ThingUtil::instance().onMouseDown({mouse.x, mouse.y, 0});
        const auto& hero = PlayerData::getInstance().data();
        // The hero is left out, so a right click on the hero goes on to the portal test below.
        if (picked && picked->data() && picked->data() != hero) {
            ThingData& record = *picked->data();
            engine::Log::info("OnPlayerClick:" + std::to_string(record.roleId) + " ProtoID:" +
                              record.cid().value_or("") + " Name:" + picked->data()->titleTxt());
            select(picked);
            return;
        }
        engine::Camera* camera = engine::Camera::main();
        const auto hit = camera
                             ? engine::Physics::raycast(
                                   camera->screenPointToRay({mouse.x, mouse.y, 0}), kPickDistance)
                             : std::nullopt;
        // The ray hits a part of the portal effect whose name contains "chuansong"; the thing
        // itself is found by the name of the parent object, which serves as its id.
        engine::GameObject* parent =
            hit && hit->object && hit->object->name().find("chuansong") != std::string::npos &&
                    hit->object->transform()->parent()
                ? hit->object->transform()->parent()->gameObject()
                : nullptr;
        if (const auto portal =
                parent ? ThingUtil::instance().getThingById(std::string_view(parent->name()))
                       : nullptr) {
            select(portal);
            return;
        }
        // A right click on neither a character nor a portal clears the selection.
        if (selected_target) selected_target->selected(false);
        selected_target = nullptr;
        return;
    }
    const auto hit = mapPick();
    if (!hit || !engine::Input::getMouseButtonUp(kLeftButton)) return;
    // Spawns are placed on whole units: a click at 12.8 gives 12.
    const auto x = static_cast<float>(static_cast<std::int32_t>(hit->x));
    const auto y = static_cast<float>(static_cast<std::int32_t>(hit->z));
    const auto& protos = npcMode ? npcProtos : monsterProtos;
    // The two prototype lists differ in length, so an index chosen for one may lie outside the
    // other after npcMode changes.
    if (monsterIndex < 0 || monsterIndex >= static_cast<std::int32_t>(protos.size())) return;
    const MonsterProto& proto = *protos[static_cast<std::size_t>(monsterIndex)];
    if (!npcMode) {
        // The spawn is stored first, because its id becomes the marker's roleId. SetMonsterDir and
        // Delete find the stored spawn again through that id.
        const auto spawn = NPCSpawnData::AddSpawn(scene, proto.protoid, x, y, 90);
        auto record = std::make_shared<MonsterData>();
        record->roleId = spawn->spawnid;
        record->cid(std::to_string(proto.protoid));
        record->hp(1000);
        record->maxHp(1000);
        record->fight_state = 0;
        record->px = spawn->px;
        record->py = spawn->py;
        record->dir = spawn->dir;
        record->kind = AnKind::MONSTER;
        record->scene_id = static_cast<std::int32_t>(scene);
        ThingUtil::instance().addNewObj(record);
        return;
    }
    const auto spawn = NPCSpawnData::AddNPCSpawn(scene, proto.protoid, x, y, 90, proto.name);
    // Exits share the NPC spawn list. Ordinary NPCs are finished in this branch, and exits go on
    // to have their target read.
    if (!spawn->isExit()) {
        auto record = std::make_shared<MonsterData>();
        record->roleId = proto.protoid;
        record->kind = AnKind::NPC;
        record->cid(std::to_string(proto.protoid));
        record->srcCid(std::to_string(proto.modelid));
        record->hp(1);
        record->px = spawn->px;
        record->py = spawn->py;
        record->dir = spawn->dir;
        ThingUtil::instance().addNpc(record);
        return;
    }
    const std::vector<std::string_view> target = engine::Strings::split(proto.desc, ',');
    // An exit's desc holds its target as two numbers, such as "12,30". With fewer parts the target
    // stays as AddNPCSpawn left it, and the exit is shown all the same.
    if (target.size() >= 2) {
        try {
            spawn->targetX = JsonUtil::parseFloat(target[0]);
            spawn->targetY = JsonUtil::parseFloat(target[1]);
        } catch (const std::invalid_argument&) {
            engine::Log::warning("exit " + std::to_string(proto.protoid) + ": its target \"" +
                                 proto.desc + "\" is not two numbers");
        }
    }
    showExit(*spawn);
}

void MapEditManager::showExit(const NPCSpawnData& spawn) {
    auto record = std::make_shared<QOR_ExitData>();
    record->roleId = spawn.spawnid;
    // An exit's protoid is passed on as the scene id, unlike for monsters and NPCs, where it names
    // a row of the prototype table.
    record->sceneId = static_cast<std::int32_t>(spawn.protoid);
    record->kind = AnKind::EXIT;
    record->category("sceneeffect");
    record->srcCid("chuansong");
    record->px = spawn.px;
    record->py = spawn.py;
    record->targetX = spawn.targetX;
    record->targetY = spawn.targetY;
    record->showShadow = false;
    ThingUtil::instance().addExitEffect(record);
}

void MapEditManager::SetMonsterDir(std::int32_t dir) {
    if (!selected_target || !selected_target->data()) return;
    const auto scene = static_cast<std::uint32_t>(heroScene());
    const auto id = static_cast<std::uint32_t>(selected_target->data()->roleId);
    auto spawn = NPCSpawnData::GetSpawn(scene, id);
    // The monster list is asked first and the NPC list when that has no match. Without a stored
    // spawn nothing turns, so the marker and the saved direction stay equal.
    if (!spawn) spawn = NPCSpawnData::GetNPCSpawn(scene, id);
    if (!spawn) return;
    selected_target->direction(dir);
    spawn->dir = dir;
}

void MapEditManager::GenerateCurMonster() {
    const auto scene = static_cast<std::uint32_t>(heroScene());
    // The identity, place and direction come from the spawn, the look from the prototype. Using
    // spawnid as roleId lets a selected marker lead back to its stored spawn.
    const auto marker = [](const NPCSpawnData& spawn, const MonsterProto& proto,
                           std::int32_t kind) {
        auto record = std::make_shared<MonsterData>();
        record->roleId = spawn.spawnid;
        record->kind = kind;
        record->cid(std::to_string(proto.protoid));
        record->srcCid(std::to_string(proto.modelid));
        record->hp(1);
        record->px = spawn.px;
        record->py = spawn.py;
        record->dir = spawn.dir;
        return record;
    };
    if (const NPCSpawnData::List* monsters = NPCSpawnData::GetSpawnList(scene)) {
        for (const auto& spawn : *monsters) {
            // A spawn whose prototype is not in the table gets no marker, but it stays in the
            // store.
            if (const MonsterProto* proto = GetMonsterProto(spawn->protoid)) {
                ThingUtil::instance().addNewObj(marker(*spawn, *proto, AnKind::MONSTER));
            }
        }
    }
    const NPCSpawnData::List* npcs = NPCSpawnData::GetNPCSpawnList(scene);
    if (!npcs) return;
    for (const auto& spawn : *npcs) {
        // Tested before the prototype lookup, since an exit's protoid need not be an NPC and
        // showExit works from the spawn alone.
        if (spawn->isExit()) {
            showExit(*spawn);
        } else if (const MonsterProto* proto = GetNpcProto(spawn->protoid)) {
            ThingUtil::instance().addNpc(marker(*spawn, *proto, AnKind::NPC));
        }
    }
}
