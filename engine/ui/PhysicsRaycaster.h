#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/RaycastResult.h"

namespace engine {

// On a camera: finds the collider under a screen point through the physics side's hook.
class PhysicsRaycaster : public Component {
  public:
    int eventMask() const { return eventMask_; }
    void setEventMask(int mask) { eventMask_ = mask; }

    void raycast(Vector2 screen, std::vector<RaycastResult>& results) const;

    static const std::vector<PhysicsRaycaster*>& active();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    int eventMask_ = -1;
};

}  // namespace engine
