/*
 * Builds fading lists of offsets and plays them on a transform's position, scale or rotation. The
 * static builders make the points that the constructor takes, spaced evenly over the progress.
 * begin() stores the property's starting value, and apply() combines the offset at the current
 * progress with that stored value, not with the last frame's, so offsets do not add up. A path
 * needs at least two points.
 */
#include "engine/motion/ShakeTween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

ShakeTween::ShakeTween(Transform* transform, ShakeProperty property, std::vector<Vector3> path,
                       float duration)
    : Tween(duration), transform_(transform), property_(property), path_(std::move(path)) {}

std::vector<Vector3> ShakeTween::punchPath(Vector3 punch, int vibrato, float elasticity) {
    int swings = std::max(1, vibrato);
    elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    std::vector<Vector3> path{Vector3::zero()};
    for (int i = 0; i < swings; ++i) {
        float fade = static_cast<float>(swings - i) / swings;
        // Every second swing goes back. A punch of 1 with vibrato 4 and elasticity 0.5 gives 0, 1,
        // -0.375, 0.5, -0.125, 0.
        float side = i % 2 == 0 ? 1.0f : -elasticity;
        path.push_back(punch * (fade * side));
    }
    path.push_back(Vector3::zero());
    return path;
}

std::vector<Vector3> ShakeTween::shakePath(Vector3 strength, float duration, int vibrato,
                                           float randomness, std::mt19937& random) {
    // Vibrato 10 over half a second gives 5 jumps. The minimum of two lets even a very short shake
    // go out and back.
    int jumps = std::max(2, static_cast<int>(std::lround(vibrato * duration)));
    float turn = std::clamp(randomness, 0.0f, 180.0f) * std::numbers::pi_v<float> / 180;
    std::uniform_real_distribution<float> spread(-turn, turn);
    std::uniform_real_distribution<float> lift(-1, 1);
    std::vector<Vector3> path{Vector3::zero()};
    float angle = spread(random);
    for (int i = 0; i < jumps; ++i) {
        float fade = static_cast<float>(jumps - i) / jumps;
        Vector3 direction = Vector3{std::cos(angle), std::sin(angle), lift(random)}.normalized();
        path.push_back(Vector3::scale(direction, strength) * fade);
        // Half a turn plus a random part sends the next jump roughly to the other side; with
        // randomness 0 the x and y headings alternate exactly.
        angle += std::numbers::pi_v<float> + spread(random);
    }
    path.push_back(Vector3::zero());
    return path;
}

void ShakeTween::begin() {
    Transform* t = transform_.get();
    startRotation_ = t->localRotation();
    startVector_ = property_ == ShakeProperty::LocalScale ? t->localScale() : t->localPosition();
}

void ShakeTween::apply(float progress) {
    float at = std::clamp(progress, 0.0f, 1.0f) * static_cast<float>(path_.size() - 1);
    // Progress 1 belongs to the last segment: with 6 points, at is 5 and index 4, so the lerp ends
    // on the last point instead of reading past it.
    auto index = std::min(static_cast<std::size_t>(at), path_.size() - 2);
    Vector3 offset = Vector3::lerp(path_[index], path_[index + 1], at - index);
    Transform* t = transform_.get();
    switch (property_) {
        case ShakeProperty::LocalPosition:
            t->setLocalPosition(startVector_ + offset);
            break;
        case ShakeProperty::LocalScale:
            t->setLocalScale(startVector_ + offset);
            break;
        case ShakeProperty::LocalRotation:
            t->setLocalRotation(startRotation_ * Quaternion::euler(offset));
            break;
    }
}

}  // namespace engine
