#include "engine/audio/AudioClip.h"
#include "fuzz/FuzzInput.h"

// A WAV or Ogg Vorbis sound as a clip is made from it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::refusedCleanly(
        [&] { engine::AudioClip::fromBytes("fuzz", fuzz::bytes(data, size)); });
}
