#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/QOR_FrameTimeItem.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "resources/LoadFileType.h"

class MapDraw;
class RolePlayer;
class ThingContainer;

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
    static constexpr std::int32_t kChildCameraMask = 256;
    static constexpr float kExtentScale = 1.176471f;

    // Services of classes not built yet; unset ones do nothing.
    struct Hooks {
        std::function<void(const std::string& effect)> playSceneEffect;
        std::function<void(const std::string& group)> stopSceneEffectGroup;
        std::function<void()> disposeTextTweens;
        std::function<void()> disposeResidueShadows;
        std::function<void()> createMouseEffect;
        std::function<void()> loginOut;
    };
    static inline Hooks hooks;

    // The first call sets the world up; a repeat only logs.
    void init();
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
    void handleJoyRequests() {}
    void setUpCameras(engine::Camera& camera);
    bool wantsLoadingScreen(std::int32_t mapId) const;
    RolePlayer* hero();

    template <typename Method>
    QOR_FrameTimeItem::OnTick0 tick(Method method) {
        return QOR_FrameTimeItem::OnTick0::bind(this, method);
    }
};
