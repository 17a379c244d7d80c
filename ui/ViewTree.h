#pragma once

#include <map>
#include <set>
#include <string>

#include "core/ComponentSingleton.h"
#include "engine/scene/Ref.h"
#include "ui/ViewTreeLayer.h"

namespace engine {
class Camera;
class GameObject;
}  // namespace engine

// The root of the on-screen UI: seven layer canvases built on demand, a mask per layer and the
// keyed screen lock that holds the loading layer's mask while any key is held.
class ViewTree : public ComponentSingleton<ViewTree> {
  public:
    static constexpr int kUiRenderLayer = 5;
    static constexpr const char* kNoSuchLayer = "找不到UI层";

    engine::GameObject* GetLayer(int layer);
    engine::GameObject* GetLayer(ViewTreeLayer layer);
    static int GetLayerOrder(int layer) { return layer - 3; }
    void SetGuideLayerOrder(int order);
    void SetMask(int layer, bool active);
    void SetMask(ViewTreeLayer layer, bool active);
    void LockScreen(bool isLock, const std::string& way);

    engine::Camera* MainCamera() const { return _mainCamera.get(); }
    engine::Camera* UICamera() const { return _uiCamera.get(); }
    // The layer root's UI camera; null (screen points are UI points) without one.
    static const engine::Camera* layerCamera() {
        ViewTree* tree = Instance();
        return tree ? tree->UICamera() : nullptr;
    }

    bool isGm = true;

  protected:
    void Awake() override;

  private:
    static bool inRange(int layer) { return layer >= 0 && layer <= 6; }
    engine::GameObject* buildLayer(ViewTreeLayer layer);
    engine::GameObject* buildMask(ViewTreeLayer layer);

    engine::Ref<engine::Camera> _uiCamera;
    engine::Ref<engine::Camera> _mainCamera;
    std::map<ViewTreeLayer, engine::Ref<engine::GameObject>> _dicLayer;
    std::map<ViewTreeLayer, engine::Ref<engine::GameObject>> _dicMask;
    std::set<std::string> lockDic;
};
