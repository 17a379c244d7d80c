#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"

namespace engine {

enum class AudioRolloffMode { Logarithmic, Linear };

// Plays one clip at a time on its object. A playing source follows unscaled time (pauses of the
// game do not stop sounds); it stops when it is disabled or destroyed.
class AudioSource : public Component {
  public:
    AudioSource() = default;
    // A copy takes the settings and clip, not playback.
    AudioSource(const AudioSource& other);

    const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
    // A new clip stops the old one.
    void setClip(std::shared_ptr<const AudioClip> clip);

    float volume() const { return volume_; }
    void setVolume(float volume);
    bool mute() const { return mute_; }
    void setMute(bool mute);
    bool loop() const { return loop_; }
    void setLoop(bool loop) { loop_ = loop; }
    float pitch() const { return pitch_; }
    void setPitch(float pitch) { pitch_ = pitch; }

    // 0 plays flat, 1 fades fully with distance to the listener.
    float spatialBlend() const { return spatialBlend_; }
    void setSpatialBlend(float blend);
    float minDistance() const { return minDistance_; }
    void setMinDistance(float distance);
    float maxDistance() const { return maxDistance_; }
    void setMaxDistance(float distance);
    AudioRolloffMode rolloffMode() const { return rolloff_; }
    void setRolloffMode(AudioRolloffMode mode) { rolloff_ = mode; }
    // Kept for callers; there is no pitch shift from motion here.
    float dopplerLevel() const { return doppler_; }
    void setDopplerLevel(float level) { doppler_ = level; }

    bool isPlaying() const { return voice_ >= 0; }
    // Seconds into the clip.
    float time() const { return time_; }

    // From the start (again, when playing); nothing without a clip or while not running.
    void play();
    void stop();

    // Volume after mute and distance, as sent to the output.
    float effectiveVolume() const;

  protected:
    void OnDisable() override { stop(); }

  private:
    friend class Audio;
    // Advances by unscaled seconds; ends the clip at its end unless it loops.
    void advance(float seconds);
    void refreshVolume();

    std::shared_ptr<const AudioClip> clip_;
    float volume_ = 1;
    bool mute_ = false;
    bool loop_ = false;
    float pitch_ = 1;
    float spatialBlend_ = 0;
    float minDistance_ = 1;
    float maxDistance_ = 500;
    AudioRolloffMode rolloff_ = AudioRolloffMode::Logarithmic;
    float doppler_ = 1;
    int voice_ = -1;
    float time_ = 0;
    float sentVolume_ = 0;
};

}  // namespace engine
