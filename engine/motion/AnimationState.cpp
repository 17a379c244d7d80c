/*
 * Sets up a clip's playback state and relates its time to the clip's length.
 */
#include "engine/motion/AnimationState.h"

namespace engine {

AnimationState::AnimationState(std::string name, std::shared_ptr<AnimationClip> clip,
                               WrapMode wrapMode)
    : name_(std::move(name)), clip_(std::move(clip)), wrapMode_(wrapMode) {}

// Passes 1 on looping clips: 3 seconds into a length of 2 gives 1.5.
float AnimationState::normalizedTime() const {
    return length() > 0 ? time_ / length() : 0;
}

}  // namespace engine
