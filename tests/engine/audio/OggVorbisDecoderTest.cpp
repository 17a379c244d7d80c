#include "engine/audio/OggVorbisDecoder.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/storage/FileSystem.h"
#include "support/LogCapture.h"

namespace {

using engine::AudioClip;
using engine::Bytes;
using engine::OggVorbisDecoder;

// The tones that tests/engine/audio/extra.cmake encodes with oggenc.
struct Tone {
    const char* name;
    int channels;
    int frequency;
    std::int64_t frames;
};
constexpr Tone kTones[] = {
    {"mono-22050", 1, 22050, 11025},
    {"stereo-44100", 2, 44100, 55125},
};

Bytes fixture(const std::string& name) {
    auto bytes = engine::FileSystem::readAllBytes(std::string(RPG_AUDIO_FIXTURES) + "/" + name);
    EXPECT_TRUE(bytes) << name;
    return bytes.value_or(Bytes{});
}

TEST(OggVorbisDecoderTest, RealFilesGiveTheirFormatAndExactLength) {
    for (const auto& tone : kTones) {
        auto bytes = fixture(std::string(tone.name) + ".ogg");
        std::string error;
        auto format = OggVorbisDecoder::readFormat(bytes, &error);
        ASSERT_TRUE(format) << tone.name << ": " << error;
        EXPECT_EQ(format->channels, tone.channels) << tone.name;
        EXPECT_EQ(format->frequency, tone.frequency) << tone.name;
        EXPECT_EQ(format->frames, tone.frames) << tone.name;

        auto clip = AudioClip::fromBytes(tone.name, bytes);
        ASSERT_TRUE(clip) << tone.name;
        EXPECT_EQ(clip->channels(), tone.channels) << tone.name;
        EXPECT_EQ(clip->frequency(), tone.frequency) << tone.name;
        EXPECT_NEAR(clip->length(), static_cast<double>(tone.frames) / tone.frequency, 1e-6)
            << tone.name;
        EXPECT_EQ(clip->bytes(), bytes) << tone.name;
    }
}

TEST(OggVorbisDecoderTest, DamagedStreamsAreRefusedWithALogLine) {
    auto real = fixture("stereo-44100.ogg");
    ASSERT_GT(real.size(), 200u);
    Bytes firstPageOnly(real.begin(), real.begin() + 58);  // the identification header alone
    Bytes flipped = real;
    flipped[40] ^= 0xFF;  // inside the identification header: its page fails its check
    Bytes noPages = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0};
    const std::pair<const char*, Bytes> cases[] = {
        {"first page only", firstPageOnly},
        {"flipped header byte", flipped},
        {"no pages", noPages},
    };
    for (const auto& [what, bytes] : cases) {
        LogCapture log;
        std::string error;
        EXPECT_FALSE(OggVorbisDecoder::readFormat(bytes, &error)) << what;
        EXPECT_FALSE(error.empty()) << what;
        EXPECT_FALSE(AudioClip::fromBytes(what, bytes)) << what;
        ASSERT_EQ(log.errors.size(), 1u) << what;
        EXPECT_EQ(log.errors[0], "audio clip " + std::string(what) + " refused: " + error);
    }
}

}  // namespace
