/*
 * Edits groups of map points straight in the parser's point index and shows those of the current
 * group and scene as markers. GeneratePointCollect chooses that pair and draws its points; after
 * it, the input handled in Update adds, selects or deletes points. A marker is matched to its
 * point by position in the list, so an add appends to both lists and a delete erases the same
 * position from both. The save methods walk the whole index, not just the current group, and
 * renumber it as they go.
 */
#include "tools/PointCollectTool.h"

#include <algorithm>
#include <memory>

#include "data/QOR_ConfigParser.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Primitive.h"
#include "engine/scene/LayerMask.h"
#include "tools/EditorStore.h"
#include "tools/MapEditManager.h"

namespace {

constexpr float kPickDistance = 100000;
constexpr int kRightButton = 1;
constexpr int kLeftButton = 0;

// Held by pointer so that reset() can drop the tool and the next getInstance() starts a new one;
// references taken before a reset are dead.
std::unique_ptr<PointCollectTool>& slot() {
    static std::unique_ptr<PointCollectTool> tool;
    return tool;
}

QOR_ConfigParser::PointDic& index() {
    return QOR_ConfigParser::getInstance().GetPointDic();
}

}  // namespace

PointCollectTool& PointCollectTool::getInstance() {
    if (!slot()) slot().reset(new PointCollectTool());
    return *slot();
}

void PointCollectTool::reset() {
    slot().reset();
}

engine::GameObject* PointCollectTool::thing() {
    // Looks again whenever the reference is empty. With no such object in the scene the result is
    // null, and InsertPointGo skips the parenting.
    if (!_thing) _thing = engine::GameObject::find("Thing");
    return _thing.get();
}

std::optional<engine::RaycastHit> PointCollectTool::pick() {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return std::nullopt;
    const engine::Vector2 mouse = engine::Input::mousePosition();
    return engine::Physics::raycast(camera->screenPointToRay({mouse.x, mouse.y, 0}), kPickDistance,
                                    engine::LayerMask::getMask({"Default"}));
}

void PointCollectTool::Update() {
    if (MapEditManager::Instance().curEditorMode != 3) return;
    // Handled before picking, so the key acts on a marker chosen in an earlier frame, not on one
    // clicked in this frame.
    if (engine::Input::getKeyUp("Delete") && selectGo) {
        DeletePoint(selectGo.get());
        selectGo = nullptr;
    }
    if (engine::Input::getMouseButtonUp(kRightButton)) {
        if (const auto hit = pick()) {
            engine::Log::info(hit->object->name());
            const auto marker = std::find(pointGoList.begin(), pointGoList.end(),
                                          engine::Ref<engine::GameObject>(hit->object));
            if (marker != pointGoList.end()) selectGo = *marker;
        }
    }
    if (engine::Input::getMouseButtonDown(kLeftButton)) {
        if (const auto hit = pick()) {
            // Points are stored in hundredths of a world unit, with world z as the map's y: a hit
            // at x 12.5, z 3.25 becomes px 1250, py 325. The cast cuts off any finer part.
            AddPoint(static_cast<std::int32_t>(hit->point.x * 100),
                     static_cast<std::int32_t>(hit->point.z * 100), dir);
        }
    }
}

void PointCollectTool::destroyMarkers() {
    for (const auto& marker : pointGoList) {
        if (marker) engine::Object::destroy(marker.get());
    }
    pointGoList.clear();
}

void PointCollectTool::GeneratePointCollect(std::int32_t scene,
                                            const std::optional<std::string>& groupName) {
    engine::Log::info("sceneid is ...:" + std::to_string(scene));
    engine::Log::info(groupName.value_or(""));
    sceneid = scene;
    group = groupName;
    // The pair is stored before this check, so scene 0 or an empty group also stops AddPoint until
    // a usable pair is chosen.
    if (!hasCurrent()) return;
    destroyMarkers();
    const auto* scenes = index().find(*group);
    const auto* points = scenes ? scenes->find(sceneid) : nullptr;
    if (!points) return;
    // Draws only: the points are in the index already, and InsertPonitData would add them twice.
    for (const QOR_PointVo& point : *points) InsertPointGo(point);
}

void PointCollectTool::AddPoint(std::int32_t px, std::int32_t py, std::int32_t facing) {
    if (!hasCurrent()) return;
    // The id stays 0 until a save numbers the point.
    const QOR_PointVo point{0, px, py, facing, sceneid, *group};
    InsertPointGo(point);
    InsertPonitData(point);
}

void PointCollectTool::InsertPointGo(const QOR_PointVo& vo) {
    engine::GameObject* marker = engine::Primitive::create(engine::PrimitiveType::Sphere);
    if (engine::GameObject* parent = thing()) {
        marker->transform()->setParent(parent->transform(), false);
    }
    // Integer division: a marker stands on whole world units.
    marker->transform()->setPosition(
        {static_cast<float>(vo.px / 100), 0, static_cast<float>(vo.py / 100)});
    marker->transform()->setEulerAngles({0, static_cast<float>(vo.dir), -180});
    marker->transform()->setLocalScale(engine::Vector3::one());
    pointGoList.emplace_back(marker);
}

void PointCollectTool::InsertPonitData(const QOR_PointVo& vo) {
    // Indexing creates the group and scene entries when they are missing.
    index()[vo.group][vo.sceneid].push_back(vo);
}

void PointCollectTool::DeletePoint(engine::GameObject* marker) {
    const auto found =
        std::find(pointGoList.begin(), pointGoList.end(), engine::Ref<engine::GameObject>(marker));
    if (found == pointGoList.end()) return;
    // Taken before the erase, which invalidates found; the same position then picks the point in
    // the index.
    const auto position = static_cast<std::size_t>(found - pointGoList.begin());
    engine::Object::destroy(marker);
    pointGoList.erase(found);
    auto* scenes = group ? index().find(*group) : nullptr;
    auto* points = scenes ? scenes->find(sceneid) : nullptr;
    if (points && position < points->size()) {
        points->erase(points->begin() + static_cast<std::ptrdiff_t>(position));
    }
}

std::vector<std::string> PointCollectTool::GetPointGroup() const {
    std::vector<std::string> groups;
    for (const auto& [name, scenes] : index()) groups.push_back(name);
    return groups;
}

void PointCollectTool::AddGroup(const std::string& name) {
    if (index().contains(name)) {
        engine::Log::info("已经存在点集");
        return;
    }
    // Indexing alone creates the group. The files hold rows for points only, so a group without
    // points is not saved.
    index()[name];
}

void PointCollectTool::DeleteGroup(const std::string& name, std::int32_t) {
    index().erase(name);
}

void PointCollectTool::Reset() {
    sceneid = 0;
    dir = 0;
    selectGo = nullptr;
    group.reset();
    destroyMarkers();
}

// Clears the view; the points stay in the index and are still saved.
void PointCollectTool::ClearAllPoints() {
    destroyMarkers();
    selectGo = nullptr;
}

// Ids start over at 1 on each pass and run on across groups and scenes: two points in the first
// group and one in the second get 1, 2 and 3. Both files agree on the ids as long as the index
// does not change between the two saves.
template <typename Visit>
void PointCollectTool::eachNumbered(Visit visit) {
    std::int32_t id = 0;
    for (auto& [name, scenes] : index()) {
        for (auto& [scene, points] : scenes) {
            for (QOR_PointVo& point : points) {
                point.id = ++id;
                visit(point);
            }
        }
    }
}

bool PointCollectTool::SaveToClient() {
    std::string text = "[\n";
    eachNumbered([&](const QOR_PointVo& point) {
        // Id 1 is the first row, so each later row puts the comma before itself.
        if (point.id > 1) text += ",\n";
        text += "\t{\"id\":" + std::to_string(point.id) +
                ",\"group\":" + EditorStore::jsonString(point.group) +
                ",\"sceneid\":" + std::to_string(point.sceneid) +
                ",\"px\":" + std::to_string(point.px) + ",\"py\":" + std::to_string(point.py) +
                ",\"dir\":" + std::to_string(point.dir) + "}";
    });
    return EditorStore::write(kClientFile, text + "\n]");
}

bool PointCollectTool::SaveToServer() {
    std::string text = "return {\n";
    eachNumbered([&](const QOR_PointVo& point) {
        const std::string id = std::to_string(point.id);
        text += "\t[" + id + "] = {id = " + id + ",group = " + EditorStore::luaString(point.group) +
                ",sceneid = " + std::to_string(point.sceneid) +
                ",px = " + std::to_string(point.px) + ",py = " + std::to_string(point.py) +
                ",dir = " + std::to_string(point.dir) + "},\n";
    });
    return EditorStore::write(kServerFile, text + "}");
}

void PointCollectTool::CleanEmptySceneData() {
    const auto scenes = EditorStore::sceneTable("PointCollectTool");
    if (!scenes) return;
    for (auto& [name, sceneMap] : index()) {
        // Only scenes are erased, so a group left with none is still listed by GetPointGroup().
        sceneMap.eraseIf([&](std::int32_t scene, const auto&) {
            return !EditorStore::knowsScene(*scenes, scene);
        });
    }
    SaveToClient();
    SaveToServer();
}
