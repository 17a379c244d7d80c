#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/RaycastResult.h"

namespace engine {

// Finds the raycast-target graphics of its canvas under a screen point, top-most first.
class GraphicRaycaster : public Component {
  public:
    // Graphics turned away from the camera are not hit.
    bool ignoreReversedGraphics() const { return ignoreReversed_; }
    void setIgnoreReversedGraphics(bool ignore) { ignoreReversed_ = ignore; }

    void raycast(Vector2 screen, std::vector<RaycastResult>& results) const;

    static const std::vector<GraphicRaycaster*>& active();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    bool ignoreReversed_ = true;
};

}  // namespace engine
