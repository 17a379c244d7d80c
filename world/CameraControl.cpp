/*
 * Moves the object "Main" over the map. lookAt keeps the requested point in targetPos and the
 * clamped one in camPos, then passes the clamped point to the view range, has the map update and
 * moves the transform.
 */
#include "world/CameraControl.h"

#include "core/GlobalVar.h"
#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "world/MapDraw.h"
#include "world/QOR_MapConfig.h"
#include "world/QOR_SceneRange.h"

namespace {

const engine::ComponentRegistration<CameraControl> registration(engine::ComponentModule::MainGame,
                                                                "CameraControl");

}  // namespace

CameraControl* CameraControl::Instance() {
    if (CameraControl* live = instance.get()) return live;
    engine::GameObject* main = engine::GameObject::find("Main");
    if (!main) {
        engine::Log::error("当前没Main节点" + engine::SceneManager::activeSceneName());
        return nullptr;
    }
    auto* made = main->addComponent<CameraControl>();
    instance = engine::Ref<CameraControl>(made);
    // Awake disables the component, so it is enabled again here.
    made->setEnabled(true);
    return made;
}

void CameraControl::Awake() {
    tran = engine::Ref<engine::Transform>(transform());
    setEnabled(false);
}

// With a view 960 wide on a map 3000 wide, x is held to 480..2520, so a request for 100 gives 480.
void CameraControl::lookAt(float x, float y) {
    targetPos = {x, y};
    const float halfWidth = QOR_MapConfig::M_width / 2;
    if (x < halfWidth) {
        x = halfWidth;
    } else if (x > QOR_MapConfig::width - halfWidth) {
        x = QOR_MapConfig::width - halfWidth;
    }
    // Both vertical limits are shifted by CAM_DIFF_Z, so the allowed range moves without changing
    // its length.
    const float low = QOR_MapConfig::M_height / 2 - QOR_MapConfig::CAM_DIFF_Z;
    const float high =
        QOR_MapConfig::height - QOR_MapConfig::M_height / 2 - QOR_MapConfig::CAM_DIFF_Z;
    if (y < low) {
        y = low;
    } else if (y > high) {
        y = high;
    }
    camPos = {x, y};
    QOR_SceneRange::updateViewRange(x, y);
    if (MapDraw* map = GlobalVar::map.get()) map->updateView(false);
    // Map y becomes z in the scene.
    if (engine::Transform* own = tran.get()) own->setLocalPosition({x, 0, y});
}
