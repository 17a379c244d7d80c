#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioOutput.h"

namespace engine {

// The output without a sound device: plays nothing and writes down what would have sounded,
// for tests and headless runs. Times are unscaled game time.
class SilentAudioRecorder : public AudioOutput {
  public:
    enum class Kind { Play, Volume, Stop, End };
    struct Entry {
        Kind kind;
        int voice;
        std::string clip;
        std::string owner;
        float volume;  // after mute and distance
        double time;
        bool loop;
        float pitch;
    };

    int start(const std::shared_ptr<const AudioClip>& clip, const std::string& owner, bool loop,
              float volume, float pitch) override;
    void setVolume(int voice, float volume) override;
    void stop(int voice) override;
    void ended(int voice) override;

    const std::vector<Entry>& entries() const { return entries_; }
    void clear() { entries_.clear(); }
    // Voices started and not yet stopped or ended.
    std::size_t soundingCount() const;

  private:
    void note(Kind kind, int voice, float volume);
    const Entry* started(int voice) const;

    std::vector<Entry> entries_;
    int nextVoice_ = 0;
};

}  // namespace engine
