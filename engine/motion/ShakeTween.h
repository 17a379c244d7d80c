#pragma once

#include <random>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/motion/Tween.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

namespace engine {

enum class ShakeProperty { LocalPosition, LocalRotation, LocalScale };

// Punches and shakes: the transform's property moves through a path of offsets that starts and
// ends at zero, so the property is back where it started when the tween ends. Rotation offsets
// are Euler angles in degrees.
class ShakeTween : public Tween {
  public:
    ShakeTween(Transform* transform, ShakeProperty property, std::vector<Vector3> path,
               float duration);

    // Swings along the punch direction, each swing smaller; swings back are scaled by
    // elasticity (0 never goes past the start, 1 as far back as forth).
    static std::vector<Vector3> punchPath(Vector3 punch, int vibrato, float elasticity);
    // Vibrato jumps per second in fresh directions, each turned from the reverse of the last by
    // up to `randomness` degrees, with strength fading to zero.
    static std::vector<Vector3> shakePath(Vector3 strength, float duration, int vibrato,
                                          float randomness, std::mt19937& random);

  protected:
    void begin() override;
    void apply(float progress) override;
    bool targetAlive() const override { return transform_ != nullptr; }

  private:
    Ref<Transform> transform_;
    ShakeProperty property_;
    std::vector<Vector3> path_;
    Vector3 startVector_;
    Quaternion startRotation_;
};

}  // namespace engine
