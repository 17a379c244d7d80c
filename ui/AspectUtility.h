#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class Camera;
}

// Fits the UI camera to 16:9 with black bars on screens narrower than that; the launch setting
// "maxaspect" bounds the screens shown unfitted.
class AspectUtility : public engine::Component {
  public:
    float _wantedAspectRatio = 1.777778f;
    float _maxAspectRatio = 2.16667f;

    static inline float wantedAspectRatio = 1.777778f;
    static inline engine::Ref<engine::Camera> cam;
    static inline engine::Ref<engine::Camera> backgroundCam;

    static void SetCamera();

  protected:
    void Awake() override;
};
