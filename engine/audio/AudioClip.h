#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Bytes.h"

namespace engine {

class Bundle;

// A sound in WAV (PCM) or Ogg Vorbis form: its length and format are read from the bytes, which
// are kept for the output that plays them.
class AudioClip {
  public:
    // Null, with an error line naming the clip, for bytes that are neither.
    static std::shared_ptr<const AudioClip> fromBytes(std::string name, ByteView bytes);
    // The audio asset of that name in the bundle.
    static std::shared_ptr<const AudioClip> fromBundle(Bundle& bundle, std::string_view name);

    const std::string& name() const { return name_; }
    float length() const { return length_; }
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    const Bytes& bytes() const { return bytes_; }

  private:
    static std::shared_ptr<const AudioClip> fromWav(std::string name, ByteView bytes);
    static std::shared_ptr<const AudioClip> fromOgg(std::string name, ByteView bytes);

    std::string name_;
    float length_ = 0;
    int frequency_ = 0;
    int channels_ = 0;
    Bytes bytes_;
};

}  // namespace engine
