#pragma once

#include <cstdint>

#include "core/QOR_FrameTimeItem.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Ref.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// Screen shake: a tween shake of the camera's object when the hero's attack asks for one, and a
// frame-driven decaying shake of `cam` for whoever registers onFrame.
class QOR_ShakeUtil {
  public:
    static constexpr float kDecay = 1.03f;
    static constexpr float kEndStrength = 0.1f;
    static constexpr float kMinDelay = 0.01f;

    static void beginShake(float time, float gapPos, float delay);
    static void stopShake();
    static void onFrame();
    static void endShake();
    // The start values (tests).
    static void reset();
    static QOR_FrameTimeItem::OnTick0 onFrameCallback();

    static inline engine::Ref<engine::Transform> cam;
    static inline engine::Ref<engine::GameObject> camera;
    static inline engine::Vector3 camPos;
    static inline std::int32_t gap = 5;
    static inline bool isShaking = false;
    static inline float shake = 2;
    static inline bool shakeSwitch = true;
};
