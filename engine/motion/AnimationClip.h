#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/motion/AnimatorController.h"

namespace engine {

// What a clip does past its end. Once and Clamp are one mode; Default defers to the player.
enum class WrapMode { Default = 0, Once = 1, Clamp = 1, Loop = 2, PingPong = 4, ClampForever = 8 };

// A clip of the legacy animation player: a length and the events sent to its object on the
// way, the same record that the state machines play.
class AnimationClip : public std::enable_shared_from_this<AnimationClip> {
  public:
    AnimationClip() = default;
    // A clip of a state machine asset: looping clips loop here too.
    explicit AnimationClip(AnimatorController::Clip clip);

    const std::string& name() const { return clip_.name; }
    void setName(std::string name) { clip_.name = std::move(name); }
    float length() const { return clip_.length; }
    // Negative lengths count as 0.
    void setLength(float seconds);
    float frameRate() const { return frameRate_; }
    void setFrameRate(float rate) { frameRate_ = rate; }
    WrapMode wrapMode() const { return wrapMode_; }
    void setWrapMode(WrapMode mode) { wrapMode_ = mode; }
    // Clips of this player are always legacy ones.
    bool legacy() const { return true; }

    // Kept in time order; the function is an operation of the player's object.
    void addEvent(float time, std::string function, std::string text = {});
    const std::vector<AnimatorController::Event>& events() const { return clip_.events; }

  private:
    AnimatorController::Clip clip_;
    float frameRate_ = 30;
    WrapMode wrapMode_ = WrapMode::Default;
};

}  // namespace engine
