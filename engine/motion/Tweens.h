#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/motion/TweenHandle.h"
#include "engine/motion/ValueTween.h"

namespace engine {

class Material;
class RectTransform;
class Sequence;
class Transform;
enum class ShakeProperty;

// How a rotation tween reads its angles: Fast turns the shorter way to the end rotation,
// FastBeyond360 runs the Euler angles as given (full turns included), and the two axis modes
// add the angles to the rotation at the start, about the world's or the object's own axes.
enum class RotateMode { Fast, FastBeyond360, WorldAxisAdd, LocalAxisAdd };

// Makes, steps and ends tweens. The main loop steps every tween once per frame after the
// components' Update, on game time or, for tweens set so, unscaled time; a tween starts moving
// in the frame after the one it was made in. Main thread only.
class Tweens {
  public:
    // Transform tweens: their target is the transform, and they end when it is destroyed.
    static TweenHandle move(Transform* transform, Vector3 to, float duration);
    static TweenHandle localMove(Transform* transform, Vector3 to, float duration);
    static TweenHandle scale(Transform* transform, Vector3 to, float duration);
    // Euler angles in degrees.
    static TweenHandle rotate(Transform* transform, Vector3 to, float duration,
                              RotateMode mode = RotateMode::Fast);
    static TweenHandle localRotate(Transform* transform, Vector3 to, float duration,
                                   RotateMode mode = RotateMode::Fast);

    // A UI rectangle's anchored position; a material's main colour ("_Color"), ending when the
    // last holder lets the material go.
    static TweenHandle anchorPos(RectTransform* rect, Vector2 to, float duration);
    static TweenHandle color(const std::shared_ptr<Material>& material, Color to, float duration);

    // Any value through a getter and a setter (numbers, fills, camera targets). With an owner
    // the tween ends when that object is destroyed, and kill finds it by it.
    template <typename T>
    static TweenHandle to(std::function<T()> getter, std::function<void(T)> setter, T end,
                          float duration, const Object* owner = nullptr) {
        std::weak_ptr<const void> weak;
        if (owner) weak = owner->shared_from_this();
        // The whole object's address, as callers hold it, whatever base Object sits in.
        return add(std::make_shared<ValueTween<T>>(std::move(getter), std::move(setter), end,
                                                   duration, std::move(weak), owner),
                   dynamic_cast<const void*>(owner));
    }

    // Punches swing along the punch and settle back; shakes jump about with fading strength.
    // Both end where they started. Rotations are Euler angles in degrees.
    static TweenHandle punchPosition(Transform* transform, Vector3 punch, float duration,
                                     int vibrato = 10, float elasticity = 1);
    static TweenHandle punchRotation(Transform* transform, Vector3 punch, float duration,
                                     int vibrato = 10, float elasticity = 1);
    static TweenHandle punchScale(Transform* transform, Vector3 punch, float duration,
                                  int vibrato = 10, float elasticity = 1);
    static TweenHandle shakePosition(Transform* transform, float duration, Vector3 strength,
                                     int vibrato = 10, float randomness = 90);
    static TweenHandle shakeRotation(Transform* transform, float duration, Vector3 strength,
                                     int vibrato = 10, float randomness = 90);

    // An empty sequence on the runner; fill it in the frame it is made.
    static std::shared_ptr<Sequence> sequence();

    // Ends the target's tweens, at their end values when complete is set; returns how many.
    static int kill(const void* target, bool complete = false);
    static int killAll(bool complete = false);
    // Tweens not yet ended.
    static std::size_t activeCount();

    // One frame of every tween (the main loop calls it).
    static void step();
    // No tweens, shakes reseeded (tests).
    static void reset();

  private:
    friend class Sequence;

    static TweenHandle add(std::shared_ptr<Tween> tween, const void* target);
    // Takes a running tween off the runner for a sequence; null (logged) when it is not on it.
    static std::shared_ptr<Tween> detach(const TweenHandle& handle);
    static TweenHandle rotation(Transform* transform, Vector3 to, float duration, RotateMode mode,
                                bool local);
    static TweenHandle addShake(Transform* transform, ShakeProperty property,
                                std::vector<Vector3> path, float duration);
};

}  // namespace engine
