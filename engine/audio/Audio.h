#pragma once

#include "engine/audio/AudioOutput.h"

namespace engine {

class AudioSource;
class SilentAudioRecorder;

// The sound system: one output for every source, and the per-frame step (after LateUpdate) that
// moves playing sources on, ends their clips and follows their distance to the listener.
class Audio {
  public:
    // The sound device when there is one, else the silent recorder; true for the device.
    static bool openDevice();
    // A fresh silent recorder as the output (tests); stops what plays.
    static SilentAudioRecorder& useSilentRecorder();
    // The recorder in use, or null while the device plays.
    static SilentAudioRecorder* recorder();
    static AudioOutput& output();

    static void step();
    // Stops every source; the silent recorder again.
    static void reset();

  private:
    friend class AudioSource;
    static void startPlaying(AudioSource* source);
    static void stopPlaying(AudioSource* source);
};

}  // namespace engine
