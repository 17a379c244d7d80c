#pragma once

#include <vector>

#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {

class Camera;
class Graphic;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

// The root of a UI tree, or a nested canvas with its own sorting. A root canvas covers the
// screen: its rectangle is the screen size over the scale factor.
class Canvas : public Component {
  public:
    void readFields(const ComponentFields& fields) override;
    void remapReferences(const CopyMap& copies) override;
    RenderMode renderMode() const { return renderMode_; }
    void setRenderMode(RenderMode mode) { renderMode_ = mode; }
    Camera* worldCamera() const { return worldCamera_.get(); }
    void setWorldCamera(Camera* camera) { worldCamera_ = camera; }
    float planeDistance() const { return planeDistance_; }
    void setPlaneDistance(float distance) { planeDistance_ = distance; }
    bool overrideSorting() const { return overrideSorting_; }
    void setOverrideSorting(bool override) { overrideSorting_ = override; }
    // The canvas's own order when it is a root or overrides sorting, else its parent canvas's.
    int sortingOrder() const;
    void setSortingOrder(int order) { sortingOrder_ = order; }
    float scaleFactor() const;
    void setScaleFactor(float factor) { scaleFactor_ = factor > 0 ? factor : 1; }

    bool isRootCanvas() const { return parentCanvas() == nullptr; }
    Canvas* parentCanvas() const;
    Canvas* rootCanvas();
    // The camera rays and drawing go through; null for the overlay.
    const Camera* eventCamera() const;

    // A root canvas takes the screen's size and place.
    void placeRoot();
    // Active graphics of this canvas in drawing order (hierarchy order), nested canvases left
    // to themselves.
    void collectGraphics(std::vector<Graphic*>& out) const;

    // Enabled canvases on active objects, in the order they became so.
    static const std::vector<Canvas*>& active();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera_;
    float planeDistance_ = 100;
    bool overrideSorting_ = false;
    int sortingOrder_ = 0;
    float scaleFactor_ = 1;
};

}  // namespace engine
