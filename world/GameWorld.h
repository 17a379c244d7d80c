#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/QOR_FrameTimeItem.h"
#include "engine/core/Vector2.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "resources/LoadFileType.h"
#include "ui/UIEventListener.h"

class MapDraw;
class RolePlayer;
class ThingContainer;
class ThingData;

namespace engine {
class Camera;
}

// The world controller of the main scene: sets the world up once and runs every scene entry
// (dispatch off, old scene down, map loaded, hero and camera placed, scene populated, optional
// landing descent, dispatch on). Lives on its own scene object, published in
// GlobalVar::gameWorld. Main thread only.
class GameWorld : public engine::Component {
  public:
    static constexpr std::int32_t CAMERA_SIZE = 4;
    static constexpr const char* kChildCamera = "FT_Camera";
    static constexpr std::int32_t kFightTextLayer = 8;
    static constexpr std::int32_t kChildCameraMask = 1 << kFightTextLayer;
    static constexpr float kExtentScale = 1.176471f;
    // A release further than this above or below the press is a swipe.
    static constexpr float kSwipeDistance = 100;
    // Two ground taps within this much game time during the automatic battle stop it.
    static constexpr float kDoubleTapTime = 0.5f;

    // The first call sets the world up; a repeat only logs.
    void init();
    // The component pools of the combat texts: number rows and sprite renderers.
    static void initPools();
    void updateScreen();
    void onCheckScreenChange();
    void initCamera();
    void initCameraEffect();
    void changeScene(std::int32_t mapId, bool isFly);
    void loadNextMap();
    void onMapMptLoaded(const std::any& arg);
    void doWhenLoaded();
    void landToMap();
    // The scene the published world shows; 0 before the first landing or without a world.
    static std::int32_t GetCurSceneId();
    void destroy();
    void destroyRolePlayer();
    void onPlayerLogin(const std::any& arg);
    void onLoginOut(const std::any& arg);
    void setThingContainerActive(bool value);
    // Map touch: the click layer, presses and releases, taps, swipes and the joystick tick.
    void initClickLayer();
    void onMouseDown(const UIEventListener::Arguments& list);
    void onMouseUp(const UIEventListener::Arguments& list);
    void onMapPress(engine::GameObject* go, bool state);
    void onClick(const UIEventListener::Arguments& list);
    // True when the tap chose the automatic battle's target.
    bool OnClickForHooking();
    void ChangeMountUp();
    void ChangeMountDown();
    void moveTo(engine::Vector2 target);
    void handleJoyRequests();
    // The map point under a screen point, through the camera centre.
    static engine::Vector2 screenToMap(engine::Vector2 screen);

    void initPlayerData() {}
    void initMainUI() {}
    void layoutUI() {}

    static inline engine::Ref<engine::Camera> main_camera;

    std::shared_ptr<MapDraw> _mapDraw;
    std::int32_t currSceneId = 0;
    std::int32_t curScreenHeight = 0;
    std::int32_t curScreenWidth = 0;
    std::vector<LoadFileType> disposeFileType{LoadFileType::MAP, LoadFileType::IMG};
    bool isFirstEnter = true;
    float lastClickTime = -1;
    std::int32_t lastSceneId = 0;
    float startPressX = 0;
    float startPressY = 0;
    RolePlayer* tp = nullptr;
    std::int32_t _curLoadingMap = 0;
    std::shared_ptr<ThingContainer> thingContainer;

  protected:
    void OnDestroy() override;

  private:
    void onThingTap(ThingData& thing);
    // The record of the entity under the pointer, or null.
    static std::shared_ptr<ThingData> pickedThing();
    // A living entity's head title and hp bar, at its hp; others keep theirs.
    static void showHeadHp(std::int64_t roleId, bool show);
    void select(ThingData& thing);
    // Shows the target's head title and hp bar and raises its hp for the scripts.
    void showTarget(ThingData& thing);
    void groundTap();
    // A scene object's own tap: a drop (1) is walked to, a collect item (2) is announced.
    void sceneObjectTap(ThingData& thing);
    // The hero may change its ride: not swimming, forced, jumping or, with checkFight, fighting.
    bool rideAllowed(bool checkFight) const;
    // The hero's ride request to the server.
    void rideTo(std::int32_t id);
    void setUpCameras(engine::Camera& camera);
    bool wantsLoadingScreen(std::int32_t mapId) const;
    RolePlayer* hero();

    template <typename Method>
    QOR_FrameTimeItem::OnTick0 tick(Method method) {
        return QOR_FrameTimeItem::OnTick0::bind(this, method);
    }
};
