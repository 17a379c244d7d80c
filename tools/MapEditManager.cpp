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
#include "engine/core/EarClipping.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitive.h"
#include "engine/render/Shader.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "entities/PlayerData.h"
#include "resources/UrlManager.h"
#include "tools/AreaTracer.h"
#include "tools/NPCSpawnData.h"
#include "tools/PointCollectTool.h"
#include "world/GameWorld.h"
#include "world/MapData.h"
#include "world/MapUtil.h"
#include "world/NavMeshAgent2D.h"

namespace {

constexpr std::string_view kMeshMaterial = "material/defaultMat";
constexpr float kPaintAlpha = 0.5f;
constexpr float kEraseAlpha = 0.2f;
constexpr int kLeftButton = 0;
constexpr int kRightButton = 1;

std::unique_ptr<MapEditManager>& slot() {
    static std::unique_ptr<MapEditManager> manager;
    return manager;
}

const MonsterProto* findProto(const std::vector<std::shared_ptr<MonsterProto>>& protos,
                              std::uint32_t protoid) {
    const auto found = std::find_if(protos.begin(), protos.end(),
                                    [&](const auto& proto) { return proto->protoid == protoid; });
    return found == protos.end() ? nullptr : found->get();
}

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
    if (!GlobalVar::MapEditMode) return;
    buildPrototypes();
    NPCSpawnData::LoadSpawnFromClient();
    JumpPointData::LoadFromClient();
    mapDataMask = std::make_shared<engine::Texture>(MAPMASK_SIZE, MAPMASK_SIZE, "mapDataMask");
    mapEditPen = std::make_shared<engine::Texture>(kPenSide, kPenSide, "mapEditPen");
    penColor.a = kEraseAlpha;
    UpdatePenSize(3, false);
    updateMapDirs();
    OnSetMapRoot();
}

namespace {

engine::Color32 bytesOf(engine::Color color) {
    const auto byte = [](float v) {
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
    engine::Transform* found = root->transform()->find(name);
    engine::GameObject* quad =
        found ? found->gameObject() : engine::Primitive::create(engine::PrimitiveType::Quad);
    quad->setName(name);
    quad->transform()->setParent(root->transform(), false);
    quad->transform()->setLocalEulerAngles({90, 0, 0});
    quad->transform()->setLocalScale(scale);
    quad->transform()->setLocalPosition(position);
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
    mapDataObject =
        quadUnder(root, "mask", {kSide, kSide, 1}, {kSide / 2, -0.005f, kSide / 2}, mapDataMask);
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
        camera->setNearClipPlane(-100);
        camera->setFarClipPlane(200);
    }
    repaintMask();
}

void MapEditManager::setMaskPixel(std::int32_t x, std::int32_t y, engine::Color color) {
    if (!mapDataMask || x < 0 || y < 0 || x >= MAPMASK_SIZE || y >= MAPMASK_SIZE) return;
    mapDataMask->setPixel(x, y, bytesOf(color));
}

void MapEditManager::repaintMask() {
    if (!curMapData) return;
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
    if (_pensize == penSize && !forceUpdate) return;
    penSize = _pensize;
    for (int i = 0; i < kPenSide; ++i) {
        for (int j = 0; j < kPenSide; ++j) {
            const int di = i - kPenSide / 2;
            const int dj = j - kPenSide / 2;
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
    if (flag == 0 && area <= 0) penColor.a = kEraseAlpha;
    UpdatePenSize(penSize, true);
}

void MapEditManager::updateSetMask(engine::Vector3 hit) {
    const auto cx = static_cast<std::int32_t>(hit.x / AreaTracer::kCellSize);
    const auto cy = static_cast<std::int32_t>(hit.z / AreaTracer::kCellSize);
    if (engine::Input::getMouseButton(kLeftButton)) {
        if (!curMapData) return;
        for (int i = 0; i < kPenSide; ++i) {
            for (int j = 0; j < kPenSide; ++j) {
                const engine::Color pen = penColorArray[i][j];
                if (pen.a != kPaintAlpha && pen.a != kEraseAlpha) continue;
                const std::int32_t px = cx - kPenSide / 2 + i;
                const std::int32_t py = cy - kPenSide / 2 + j;
                setMaskPixel(px, py, pen.a == kPaintAlpha ? pen : nullColor);
                curMapData->setAreaFlag(px, py, mapArea);
                curMapData->setFlag(px, py, mapFlag);
            }
        }
        return;
    }
    if (engine::Input::getMouseButton(kRightButton)) {
        const MapData* shown = MapUtil::mapData.get();
        if (!shown) return;
        engine::Log::info("Area:" + std::to_string(shown->getAreaFlag(cx, cy)) +
                          " WalkFlag:" + std::to_string(shown->getFlag(cx, cy)));
    }
}

void MapEditManager::resetMapMask() {
    if (!curMapData) return;
    for (std::int32_t y = 0; y < MAPMASK_SIZE; ++y) {
        for (std::int32_t x = 0; x < MAPMASK_SIZE; ++x) setMaskPixel(x, y, {1, 0, 0, 0.5f});
    }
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
    PlayerData::getInstance().data.scene_id = scene_id;
    world->changeScene(scene_id, false);
}

bool MapEditManager::SaveCurMapdata() {
    if (!curMapData) {
        engine::Log::error("SaveCurMapdata: no map is being edited");
        return false;
    }
    const std::string scene = std::to_string(PlayerData::getInstance().data.scene_id);
    const std::filesystem::path file =
        UrlManager::EditorMapPath() + "maps/s" + scene + "/s" + scene + ".mpt";
    std::error_code error;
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
    if (depth < 0) return;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(theFolder, error)) {
        if (!entry.is_directory(error)) continue;
        if (entry.path().filename().string().starts_with(".")) continue;
        dirs.push_back(entry.path());
        checkFloderDir(entry.path(), dirs, depth - 1);
    }
}

template <typename Visit>
void MapEditManager::eachSampleCell(Visit visit) const {
    const MapData& map = *curMapData;
    for (std::int32_t i = 0; i < map.gridXNum / 2; ++i) {
        for (std::int32_t j = 0; j < map.gridYNum / 2; ++j) visit(2 * i, 2 * j);
    }
}

void MapEditManager::startTrace(std::int32_t x, std::int32_t y, std::int32_t areaid, bool walk) {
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
        std::int32_t key = 0;
        eachSampleCell([&](std::int32_t px, std::int32_t py) {
            const std::int32_t area = curMapData->getAreaFlag(px, py);
            const bool walkable = curMapData->isWalk(px, py);
            if (walkable) key = area;
            if (area <= 0 || walkable || !traced.insert(area).second) return;
            BlockIncludeMap[key].push_back(area);
            startTrace(px, py, area, false);
        });
    }
    generateHolepoints();
}

void MapEditManager::generateHolepoints() {
    removeMeshObject();
    HolePointsSet.clear();
    for (const auto& [hole, outline] : BlockPolySet) {
        if (outline.size() < 3) continue;
        Outline points = AreaTracer::simplify(outline, false);
        std::reverse(points.begin(), points.end());
        for (engine::Vector3& point : points) point.y = 0;
        HolePointsSet[hole] = points;
        if (!gShowNavMesh) continue;
        if (const auto corners = engine::EarClipping::triangulate(points, {})) {
            std::vector<std::uint32_t> triangles(corners->size());
            std::iota(triangles.begin(), triangles.end(), 0u);
            showMesh(*corners, std::move(triangles));
        }
    }
}

void MapEditManager::generateAreaPoly(std::int32_t type) {
    removeMeshObject();
    AreaPolySet.clear();
    if (curMapData) {
        std::set<std::int32_t> traced;
        eachSampleCell([&](std::int32_t px, std::int32_t py) {
            const std::int32_t area = curMapData->getAreaFlag(px, py);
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
    for (std::size_t k = 0; k + 2 < corners.size(); k += 3) {
        Cell cell(corners[k], corners[k + 2], corners[k + 1]);
        cell.setIndex(static_cast<int>(celllist.size()));
        celllist.push_back(cell);
    }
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
        std::vector<engine::Vector2> flat;
        for (const engine::Vector3& point : simple) flat.push_back({point.x, point.z});
        SimpleAreaPolySet[area] = simple;
        const auto indices = engine::EarClipping::triangulate(flat);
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
    if (!material) material = engine::Material::fromShader("Unlit/Color");
    renderer->setSharedMaterial(std::move(material));
    gMeshObject.emplace_back(object);
}

void MapEditManager::removeMeshObject() {
    for (const auto& object : gMeshObject) {
        if (object) engine::Object::destroyImmediate(object.get());
    }
    gMeshObject.clear();
}

void MapEditManager::DrawAreaPoly() const {
    for (const auto& [area, outline] : SimpleAreaPolySet) {
        for (std::size_t k = 0; k + 1 < outline.size(); ++k) {
            const engine::Vector3 from = outline[k];
            const engine::Vector3 to = outline[k + 1];
            engine::DebugDraw::line(from.x, from.y, from.z, to.x, to.y, to.z);
        }
    }
}
