/*
 * Builds clips from state machine records and keeps their events sorted by time.
 */
#include "engine/motion/AnimationClip.h"

#include <algorithm>

namespace engine {

AnimationClip::AnimationClip(AnimatorController::Clip clip)
    : clip_(std::move(clip)), wrapMode_(clip_.loop ? WrapMode::Loop : WrapMode::Default) {}

void AnimationClip::setLength(float seconds) {
    clip_.length = std::max(seconds, 0.0f);
}

void AnimationClip::addEvent(float time, std::string function, std::string text) {
    AnimatorController::Event event{time, std::move(function), std::move(text)};
    // Finds the first later event, so one added at an equal time goes after those already there.
    auto at =
        std::upper_bound(clip_.events.begin(), clip_.events.end(), time,
                         [](float t, const AnimatorController::Event& e) { return t < e.time; });
    clip_.events.insert(at, std::move(event));
}

}  // namespace engine
