#pragma once

#include <memory>
#include <string>

#include "engine/motion/AnimationClip.h"
#include "engine/motion/TrackedReference.h"

namespace engine {

enum class AnimationBlendMode { Blend = 0, Additive = 1 };

// One clip of a legacy animation player as it plays: its time, speed, weight and wrap mode.
class AnimationState : public TrackedReference {
  public:
    AnimationState(std::string name, std::shared_ptr<AnimationClip> clip, WrapMode wrapMode);

    const std::string& name() const { return name_; }
    const std::shared_ptr<AnimationClip>& clip() const { return clip_; }
    float length() const { return clip_->length(); }

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    float time() const { return time_; }
    void setTime(float seconds) { time_ = seconds; }
    // Time over length; 0 for clips without length.
    float normalizedTime() const;
    void setNormalizedTime(float normalized) { time_ = normalized * length(); }
    float speed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed; }
    float weight() const { return weight_; }
    void setWeight(float weight) { weight_ = weight; }
    WrapMode wrapMode() const { return wrapMode_; }
    void setWrapMode(WrapMode mode) { wrapMode_ = mode; }
    AnimationBlendMode blendMode() const { return blendMode_; }
    void setBlendMode(AnimationBlendMode mode) { blendMode_ = mode; }
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }

  private:
    friend class Animation;

    std::string name_;
    std::shared_ptr<AnimationClip> clip_;
    WrapMode wrapMode_;
    bool enabled_ = false;
    float time_ = 0;
    float speed_ = 1;
    float weight_ = 0;
    AnimationBlendMode blendMode_ = AnimationBlendMode::Blend;
    int layer_ = 0;
    // Crossfades move the weight towards the target at this rate per second; 0 holds it.
    float fadeTarget_ = 0;
    float fadeRate_ = 0;
};

}  // namespace engine
