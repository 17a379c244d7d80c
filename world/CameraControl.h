#pragma once

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class Transform;
}

// Centres the view on a world point, clamped so that it never leaves the map, and tells the
// view range and the map renderer. Lives on the scene object "Main"; every centring is
// immediate.
class CameraControl : public engine::Component {
  public:
    // The component of "Main", added on first use; null (logged) without that object.
    static CameraControl* Instance();

    void lookAt(float x, float y);

    engine::Vector2 camPos;
    engine::Vector2 targetPos;
    engine::Ref<engine::Transform> followTarget;
    float smoothTime = 0.3f;
    engine::Ref<engine::Transform> tran;
    engine::Vector3 velocity;

  protected:
    void Awake() override;

  private:
    static inline engine::Ref<CameraControl> instance;
};
