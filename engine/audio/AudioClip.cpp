/*
 * Makes clips by reading the format and length from the bytes, and keeps a copy of the whole input
 * in the clip. The leading bytes choose between the WAV path, which walks the chunks itself, and
 * the Ogg path, which asks the decoder. Bytes that either path refuses give a log line and null.
 */
#include "engine/audio/AudioClip.h"

#include <cstdint>

#include "engine/assets/Bundle.h"
#include "engine/assets/DataAsset.h"
#include "engine/audio/OggVorbisDecoder.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

std::uint32_t le32(ByteView b, std::size_t at) {
    // The top byte is widened to unsigned first: shifted by 24 as an int, 0x80 or more would reach
    // the sign bit.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t le16(ByteView b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

std::shared_ptr<const AudioClip> refuse(const std::string& name, std::string_view why) {
    Log::error("audio clip " + name + " refused: " + std::string(why));
    return nullptr;
}

}  // namespace

std::shared_ptr<const AudioClip> AudioClip::fromBytes(std::string name, ByteView bytes) {
    if (bytes.size() >= 12 && asText(bytes.first(4)) == "RIFF" &&
        asText(bytes.subspan(8, 4)) == "WAVE") {
        return fromWav(std::move(name), bytes);
    }
    if (OggVorbisDecoder::matches(bytes)) {
        return fromOgg(std::move(name), bytes);
    }
    return refuse(name, "neither WAV nor Ogg");
}

std::shared_ptr<const AudioClip> AudioClip::fromBundle(Bundle& bundle, std::string_view name) {
    auto asset = bundle.load<DataAsset>(name, AssetKind::AudioClip);
    if (!asset) return nullptr;  // the bundle has said why
    return fromBytes(std::string(name), asset->bytes());
}

std::shared_ptr<const AudioClip> AudioClip::fromWav(std::string name, ByteView bytes) {
    int channels = 0, frequency = 0, bits = 0;
    std::size_t dataSize = 0;
    bool haveData = false;
    // Chunks follow the 12-byte header: a 4-byte id, a 4-byte size, the body padded to even.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        auto id = asText(bytes.subspan(at, 4));
        std::size_t size = le32(bytes, at + 4);
        std::size_t body = at + 8;
        // The loop condition keeps body within the input, so this subtraction cannot wrap.
        if (size > bytes.size() - body) {
            // Writers that stream leave the data size too large; take what is there.
            if (id != "data") return refuse(name, "a chunk runs past the end");
            size = bytes.size() - body;
        }
        if (id == "fmt ") {
            if (size < 16) return refuse(name, "short format chunk");
            if (le16(bytes, body) != 1) return refuse(name, "not PCM");
            channels = le16(bytes, body + 2);
            frequency = static_cast<int>(le32(bytes, body + 4));
            // This field ends at byte 16 of the body, which is why a shorter chunk is refused.
            bits = le16(bytes, body + 14);
        } else if (id == "data") {
            dataSize = size;
            // Kept apart from the size, since an empty data chunk is accepted and gives length 0.
            haveData = true;
        }
        // An odd body is followed by a pad byte: size 5 moves on by 6.
        at = body + size + (size & 1);
    }
    // Whole bytes per sample keep bits / 8 exact and the divisor below above zero. A rate too
    // large for int turns negative and is refused here too.
    if (channels <= 0 || frequency <= 0 || (bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        return refuse(name, "no usable format chunk");
    }
    if (!haveData) return refuse(name, "no data chunk");
    auto clip = std::shared_ptr<AudioClip>(new AudioClip);
    clip->name_ = std::move(name);
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    // Two channels of 16 bits at 44100 Hz take 176400 bytes a second, so 352800 bytes last 2
    // seconds.
    clip->length_ = static_cast<float>(static_cast<double>(dataSize) /
                                       (static_cast<double>(channels) * (bits / 8) * frequency));
    clip->bytes_.assign(bytes.begin(), bytes.end());
    return clip;
}

std::shared_ptr<const AudioClip> AudioClip::fromOgg(std::string name, ByteView bytes) {
    std::string reason;
    auto format = OggVorbisDecoder::readFormat(bytes, &reason);
    if (!format) return refuse(name, reason);
    auto clip = std::shared_ptr<AudioClip>(new AudioClip);
    clip->name_ = std::move(name);
    clip->channels_ = format->channels;
    clip->frequency_ = format->frequency;
    // The channel count does not enter here: 96000 frames at 48000 Hz are 2 seconds.
    clip->length_ = static_cast<float>(static_cast<double>(format->frames) / format->frequency);
    clip->bytes_.assign(bytes.begin(), bytes.end());
    return clip;
}

}  // namespace engine
