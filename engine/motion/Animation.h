#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/motion/AnimationState.h"
#include "engine/scene/Behaviour.h"

namespace engine {

// Which states a Play stops: those of the same layer, or all.
enum class PlayMode { StopSameLayer = 0, StopAll = 4 };
// When a queued clip starts: once the others are done, or at once.
enum class QueueMode { CompleteOthers = 0, PlayNow = 2 };

// The legacy animation player: clips by name, each with its state, played, crossfaded and
// queued by scripts, their events sent to the object as they pass.
class Animation : public Behaviour {
  public:
    Animation() = default;
    Animation(const Animation& other);

    // The clip that Play() without a name plays (and Start plays when playAutomatically).
    const std::shared_ptr<AnimationClip>& clip() const { return clip_; }
    void setClip(std::shared_ptr<AnimationClip> clip) { clip_ = std::move(clip); }
    bool playAutomatically() const { return playAutomatically_; }
    void setPlayAutomatically(bool play) { playAutomatically_ = play; }
    // For clips whose own mode is Default; Default itself plays them once.
    WrapMode wrapMode() const { return wrapMode_; }
    void setWrapMode(WrapMode mode);

    // A clip already present under the name is replaced, its state reset.
    void addClip(std::shared_ptr<AnimationClip> clip, const std::string& name);
    // Every clip of a state machine asset under its own name, with its events; the first
    // becomes the default clip when there is none.
    void addClips(const AnimatorController& controller);
    void removeClip(std::string_view name);
    int getClipCount() const { return static_cast<int>(states_.size()); }
    // Null for names without a clip.
    AnimationState* state(std::string_view name) const;

    // False when no clip has that name.
    bool play(PlayMode mode = PlayMode::StopSameLayer);
    bool play(std::string_view name, PlayMode mode = PlayMode::StopSameLayer);
    // Fades the clip in and the others of its layer out over the seconds given.
    void crossFade(std::string_view name, float fadeLength = 0.3f,
                   PlayMode mode = PlayMode::StopSameLayer);
    void playQueued(std::string_view name, QueueMode mode = QueueMode::CompleteOthers);
    void stop();
    void stop(std::string_view name);
    void rewind();
    bool isPlaying() const;
    bool isPlaying(std::string_view name) const;

    // Moves every playing state on by the seconds given (the frame's time in Update).
    void advance(float seconds);

  protected:
    void Start() override;
    void Update() override;

  private:
    WrapMode wrapModeOf(const AnimationClip& clip) const;
    void stopOthers(const AnimationState& kept, PlayMode mode);
    void start(AnimationState& state);
    // False once the object went away under an event's receiver.
    bool advanceState(AnimationState& state, float seconds);
    bool fireEvents(const AnimationState& state, float from, float to);
    void startQueued();

    std::shared_ptr<AnimationClip> clip_;
    bool playAutomatically_ = true;
    WrapMode wrapMode_ = WrapMode::Default;
    std::vector<std::shared_ptr<AnimationState>> states_;
    std::deque<std::string> queued_;
};

}  // namespace engine
