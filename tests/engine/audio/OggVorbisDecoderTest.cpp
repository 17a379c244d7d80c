/*
 * Checks which format and length the decoder reports for real Ogg files and which bytes it
 * refuses. Real files are read from the fixture folder; the refused inputs are mostly made from
 * them by cutting, flipping or extending the bytes. Two of the tests also pass the same bytes to
 * AudioClip::fromBytes, so the clip and the decoder have to agree on format, length and refusal.
 */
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
    // File name without ".ogg"; it also serves as the clip's name and as the label of a failure.
    const char* name;
    int channels;
    int frequency;
    // Counted once per moment, not once per channel: 55125 frames at 44100 Hz last 1.25 s in
    // stereo too.
    std::int64_t frames;
};
constexpr Tone kTones[] = {
    {"mono-22050", 1, 22050, 11025},
    {"stereo-44100", 2, 44100, 55125},
};

// A file that cannot be read fails the expectation but still returns, with empty bytes, so a test
// that slices the result must assert its size first.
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
        // The clip hands back the encoded file byte for byte, not decoded samples.
        EXPECT_EQ(clip->bytes(), bytes) << tone.name;
    }
}

TEST(OggVorbisDecoderTest, DamagedStreamsAreRefusedWithALogLine) {
    auto real = fixture("stereo-44100.ogg");
    // Guards the cut at 58 and the write at index 40 below, which would run outside an empty
    // fixture.
    ASSERT_GT(real.size(), 200u);
    // 58 bytes are a 27-byte page header, one lacing byte and the 30-byte identification packet.
    Bytes firstPageOnly(real.begin(), real.begin() + 58);  // the identification header alone
    Bytes flipped = real;
    // Index 40 is the low byte of the sample rate: 44100 (0xAC44) becomes 44219 (0xACBB), still a
    // plausible rate, so only the page checksum shows the damage.
    flipped[40] ^= 0xFF;  // inside the identification header: its page fails its check
    // Starts like a page but ends before the 27 bytes that a page header takes.
    Bytes noPages = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0};
    const std::pair<const char*, Bytes> cases[] = {
        {"first page only", firstPageOnly},
        {"flipped header byte", flipped},
        {"no pages", noPages},
    };
    for (const auto& [what, bytes] : cases) {
        // A fresh capture for each case, so the count below covers this case alone.
        LogCapture log;
        std::string error;
        EXPECT_FALSE(OggVorbisDecoder::readFormat(bytes, &error)) << what;
        EXPECT_FALSE(error.empty()) << what;
        EXPECT_FALSE(AudioClip::fromBytes(what, bytes)) << what;
        // Both calls above have run by now, so one line in total means that readFormat reports
        // through its error argument and adds no log line of its own.
        ASSERT_EQ(log.errors.size(), 1u) << what;
        EXPECT_EQ(log.errors[0], "audio clip " + std::string(what) + " refused: " + error);
    }
}

// Good headers followed by a page of another stream and bytes that are no page: such a file
// once made the decoding library lose memory on its seekable path.
TEST(OggVorbisDecoderTest, PagesThatDoNotFormOneWholeStreamAreRefused) {
    const Bytes real = fixture("mono-22050.ogg");
    // The cut below takes exactly this many bytes from the front.
    ASSERT_GT(real.size(), 3424u);
    const Bytes headers(real.begin(), real.begin() + 3424);
    const Bytes strayPage = {0x4f, 0x67, 0x67, 0x53, 0xfe, 0x3b, 0x5b, 0x76, 0x4a, 0x00, 0x60, 0x40,
                             0x07, 0xd8, 0x4f, 0x67, 0x67, 0x53, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00,
                             0x00, 0x00, 0x00, 0x00, 0x9d, 0x0d, 0xa9, 0x7b, 0x00, 0x00, 0x00, 0x00,
                             0xbe, 0x61, 0xf4, 0x75, 0x01, 0x1e, 0x01, 0x76, 0x6f, 0x72, 0x62, 0x69,
                             0x73, 0x00, 0x00, 0x00, 0x00, 0x02, 0x44, 0xac, 0x00, 0x00, 0x00, 0x00,
                             0x00, 0x00, 0x80, 0xb5, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0xb8, 0x01,
                             0x4f, 0x3d, 0xd3, 0x53, 0x45, 0x57, 0x31, 0x4a, 0x31, 0x06, 0xa1, 0x31,
                             0x00, 0xd3, 0x23, 0xc3, 0x07, 0x46, 0x29, 0xe7, 0x5e, 0x20};
    Bytes withStrayPage = headers;
    withStrayPage.insert(withStrayPage.end(), strayPage.begin(), strayPage.end());
    Bytes trailingBytes = real;
    trailingBytes.insert(trailingBytes.end(), {'x', 'y', 'z'});
    // Each copy is whole by itself; it is the joining of two that must be refused. The inserted
    // range belongs to another vector, so growing this one leaves its iterators valid.
    Bytes secondStream = real;
    secondStream.insert(secondStream.end(), real.begin(), real.end());
    const std::pair<const char*, Bytes> cases[] = {
        {"stray page", withStrayPage},
        {"trailing bytes", trailingBytes},
        {"second stream", secondStream},
    };
    for (const auto& [what, bytes] : cases) {
        std::string error;
        EXPECT_FALSE(OggVorbisDecoder::readFormat(bytes, &error)) << what;
        // The exact text is compared, so a case turned down for some other reason fails here.
        EXPECT_EQ(error, "damaged Ogg pages") << what;
    }
}

}  // namespace
