#pragma once

#include <memory>
#include <string>

namespace engine {

class AudioClip;

// Where playing sources go: the sound device or the silent recorder. Each playing source holds
// one voice, from start until it stops or ends.
class AudioOutput {
  public:
    virtual ~AudioOutput() = default;

    // The voice, or -1 when it could not start. `owner` names the source's object.
    virtual int start(const std::shared_ptr<const AudioClip>& clip, const std::string& owner,
                      bool loop, float volume, float pitch) = 0;
    virtual void setVolume(int voice, float volume) = 0;
    // Stopped by the game.
    virtual void stop(int voice) = 0;
    // Came to the end of a clip that does not loop.
    virtual void ended(int voice) = 0;
};

}  // namespace engine
