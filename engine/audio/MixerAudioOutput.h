#pragma once

#include <map>
#include <memory>

#include "engine/audio/AudioOutput.h"

struct Mix_Chunk;

namespace engine {

// The sound device through SDL2_mixer. Pitch is not supported by the mixer: clips play at their
// own rate.
class MixerAudioOutput : public AudioOutput {
  public:
    // Null when there is no sound device.
    static std::unique_ptr<MixerAudioOutput> open();
    ~MixerAudioOutput() override;

    int start(const std::shared_ptr<const AudioClip>& clip, const std::string& owner, bool loop,
              float volume, float pitch) override;
    void setVolume(int voice, float volume) override;
    void stop(int voice) override;
    void ended(int voice) override;

  private:
    MixerAudioOutput() = default;
    Mix_Chunk* chunkOf(const std::shared_ptr<const AudioClip>& clip);

    // Decoded clips, held while the output lives.
    std::map<const AudioClip*, std::pair<std::shared_ptr<const AudioClip>, Mix_Chunk*>> chunks_;
};

}  // namespace engine
