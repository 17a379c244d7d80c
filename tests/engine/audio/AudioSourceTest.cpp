/*
 * Plays AudioSource components on a silent recorder and checks the entries it writes, so no sound
 * device is needed for most of the tests. The fixture builds a one second clip from hand-made WAV
 * bytes, gives it to a source and runs one frame, as a source must be running before it can play.
 * Time passes only through frame(), which makes positions and end times exact. Further tests cover
 * clip parsing, bundles and the switch to a real device.
 */
#include <cstdint>
#include <string>

#include "engine/assets/Bundle.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SilentAudioRecorder.h"
#include "engine/motion/Tweens.h"
#include "support/EngineTestFixture.h"
#include "support/OneAssetBundle.h"

using engine::AudioClip;
using engine::AudioSource;
using Kind = engine::SilentAudioRecorder::Kind;

namespace {

// Least significant byte first, as WAV stores its numbers.
void put32(engine::Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put16(engine::Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Copies exactly four characters, so the text must be at least that long.
void putText(engine::Bytes& b, const char* text) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(text[i]));
}

// A PCM WAV file of silence; `extra` adds an odd-sized chunk before the data.
engine::Bytes wav(int rate, int channels, int bits, std::uint32_t dataBytes, bool extra = false,
                  std::uint16_t format = 1) {
    engine::Bytes b;
    putText(b, "RIFF");
    // The overall size stays 0, and clips built this way must still load.
    put32(b, 0);
    putText(b, "WAVE");
    putText(b, "fmt ");
    // 16 is the sum of the six fields that follow: 2 + 2 + 4 + 4 + 2 + 2.
    put32(b, 16);
    put16(b, format);
    put16(b, static_cast<std::uint16_t>(channels));
    put32(b, static_cast<std::uint32_t>(rate));
    // Bytes per second, then bytes per sample frame: 16 bit stereo at 44100 gives 176400 and 4.
    put32(b, static_cast<std::uint32_t>(rate * channels * bits / 8));
    put16(b, static_cast<std::uint16_t>(channels * bits / 8));
    put16(b, static_cast<std::uint16_t>(bits));
    if (extra) {
        putText(b, "LIST");
        // States 3 although 4 bytes follow: the padding byte is not counted, and a reader that
        // forgets it misses the next chunk by one.
        put32(b, 3);
        b.insert(b.end(), {'a', 'b', 'c', 0});  // padded to even
    }
    putText(b, "data");
    put32(b, dataBytes);
    // 128 is the zero level of unsigned 8 bit samples.
    b.resize(b.size() + dataBytes, 128);
    return b;
}

class AudioSourceTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Chosen before a source exists, so that each play in a test is recorded from the start.
        recorder = &engine::Audio::useSilentRecorder();
        // 8000 frames of one byte at 8000 per second last one second.
        oneSecond = AudioClip::fromBytes("beep", wav(8000, 1, 8, 8000));
        ASSERT_TRUE(oneSecond);
        auto* object = engine::GameObject::create("speaker");
        source = object->addComponent<AudioSource>();
        source->setClip(oneSecond);
        frame();  // the source starts running
    }
    void TearDown() override {
        // Tweens go first, since their callbacks may capture the fixture and the source.
        engine::Tweens::reset();
        engine::Audio::reset();
        EngineTest::TearDown();
    }
    std::vector<Kind> kinds() const {
        std::vector<Kind> out;
        for (const auto& e : recorder->entries()) out.push_back(e.kind);
        return out;
    }

    engine::SilentAudioRecorder* recorder = nullptr;
    std::shared_ptr<const AudioClip> oneSecond;
    AudioSource* source = nullptr;
};

}  // namespace

TEST_F(AudioSourceTest, PlayStopAndTheEndOfAClipAreRecorded) {
    double start = engine::Time::unscaledTime();
    source->play();
    frame(0.25);
    frame(0.25);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.5f, 1e-4f);
    source->stop();
    EXPECT_FALSE(source->isPlaying());

    source->play();
    // Five frames give 1.25 s; the clip is over on the fourth, and the fifth must not add another
    // entry.
    for (int i = 0; i < 5; ++i) frame(0.25);
    EXPECT_FALSE(source->isPlaying());
    ASSERT_EQ(kinds(), (std::vector<Kind>{Kind::Play, Kind::Stop, Kind::Play, Kind::End}));
    const auto& end = recorder->entries()[3];
    EXPECT_EQ(end.clip, "beep");
    EXPECT_EQ(end.owner, "speaker");
    // Half a second passed before the stop, and the second play started from the beginning of the
    // clip.
    EXPECT_NEAR(end.time - start, 0.5 + 1.0, 1e-6);  // ended on the frame that passed 1 s
    EXPECT_EQ(recorder->soundingCount(), 0u);
}

TEST_F(AudioSourceTest, LoopsPitchAndPausedGameTime) {
    source->setLoop(true);
    source->setPitch(2);
    source->play();
    engine::Time::setTimeScale(0);  // sounds go on in a paused game
    for (int i = 0; i < 12; ++i) frame(0.25);
    EXPECT_TRUE(source->isPlaying());
    // 12 * 0.25 s = 3 s at pitch 2 covers 6 clip seconds, which is six whole loops and so position
    // 0 again.
    EXPECT_NEAR(source->time(), 0, 1e-4f);  // 6 clip seconds at double rate
    EXPECT_TRUE(recorder->entries().front().loop);
    EXPECT_EQ(recorder->entries().front().pitch, 2);

    // Clearing the loop while playing lets the current round finish: two frames at double rate use
    // up the one second left.
    source->setLoop(false);
    frame(0.25);
    frame(0.25);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, VolumeMuteAndAFadeReachTheOutput) {
    source->setVolume(0.8f);
    source->play();
    EXPECT_FLOAT_EQ(recorder->entries().back().volume, 0.8f);
    source->setMute(true);
    // Muting sends volume 0 to the output, and unmuting sends the source's own 0.8 again.
    EXPECT_EQ(recorder->entries().back().volume, 0);
    source->setMute(false);
    // Fades from the current 0.8 to 0 over 0.5 s, so a frame of 0.25 s lands at 0.4.
    engine::Tweens::to<float>([this] { return source->volume(); },
                              [this](float v) { source->setVolume(v); }, 0, 0.5f, source)
        .setEase(engine::Ease::Linear);
    frame(0.25);
    frame(0.25);
    std::vector<float> volumes;
    for (const auto& e : recorder->entries()) {
        // The starting volume belongs to the Play entry and is not in this list. Rounding to
        // hundredths lets the floats be compared exactly.
        if (e.kind == Kind::Volume) volumes.push_back(std::round(e.volume * 100) / 100);
    }
    EXPECT_EQ(volumes, (std::vector<float>{0, 0.8f, 0.4f, 0}));
    // Volumes above 1 are cut to 1.
    source->setVolume(3);
    EXPECT_EQ(source->volume(), 1);
}

TEST_F(AudioSourceTest, ThreeDimensionalSourcesFadeWithDistanceToTheListener) {
    engine::GameObject::create("ears")->addComponent<engine::AudioListener>();
    source->setSpatialBlend(1);
    source->setMinDistance(5);
    source->setMaxDistance(15);
    struct Case {
        engine::AudioRolloffMode mode;
        float distance;
        float expected;
    };
    // Linear falls from 1 at distance 5 to 0 at 15, so 10 gives (15 - 10) / (15 - 5) = 0.5.
    // Logarithmic is 5 / distance and stops falling at the maximum: at 30 it is still 5 / 15 =
    // 1/3.
    const Case cases[] = {
        {engine::AudioRolloffMode::Linear, 3, 1},
        {engine::AudioRolloffMode::Linear, 10, 0.5f},
        {engine::AudioRolloffMode::Linear, 20, 0},
        {engine::AudioRolloffMode::Logarithmic, 10, 0.5f},
        {engine::AudioRolloffMode::Logarithmic, 30, 1 / 3.0f},
    };
    for (const auto& c : cases) {
        source->setRolloffMode(c.mode);
        source->transform()->setPosition({c.distance, 0, 0});
        EXPECT_NEAR(source->effectiveVolume(), c.expected, 1e-5f) << c.distance;
    }
    source->setRolloffMode(engine::AudioRolloffMode::Linear);
    source->transform()->setPosition({10, 0, 0});
    source->setLoop(true);
    source->play();
    EXPECT_NEAR(recorder->entries().back().volume, 0.5f, 1e-5f);
    source->transform()->setPosition({5, 0, 0});
    // The new distance reaches a playing sound on the next frame, as a Volume entry.
    frame();
    EXPECT_EQ(recorder->entries().back().kind, Kind::Volume);
    EXPECT_NEAR(recorder->entries().back().volume, 1, 1e-5f);
}

TEST_F(AudioSourceTest, SourcesStopWhenDisabledOrDestroyedAndNeedAClip) {
    source->play();
    source->setEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    // A disabled source refuses to play with a log line and adds no entry, which the four kinds
    // checked below confirm.
    source->play();
    EXPECT_TRUE(logged("not running"));
    source->setEnabled(true);
    source->play();
    engine::Object::destroy(source->gameObject());
    // The object's destruction is carried through by this frame, and it must stop the sound.
    frame();
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::Play, Kind::Stop, Kind::Play, Kind::Stop}));

    auto* bare = engine::GameObject::create("bare")->addComponent<AudioSource>();
    // Gets the new source running, so that the missing clip is the only reason left to refuse.
    frame();
    bare->play();
    EXPECT_TRUE(logged("no clip"));
}

TEST_F(AudioSourceTest, SourcesAndListenersAreAddedByClassName) {
    auto* object = engine::GameObject::create("speaker");
    // The class is found by its bare name and also with the engine prefix.
    EXPECT_NE(object->addComponent("AudioSource"), nullptr);
    EXPECT_NE(object->addComponent("engine.AudioListener"), nullptr);
    EXPECT_NE(object->getComponent<engine::AudioListener>(), nullptr);
}

TEST_F(AudioSourceTest, ClipsReadTheirLengthOrAreRefused) {
    // 88200 bytes at 4 per frame are 22050 frames, half a second at 44100. The odd-sized chunk
    // must be skipped on the way to the data.
    auto stereo = AudioClip::fromBytes("stereo", wav(44100, 2, 16, 44100 * 4 / 2, true));
    ASSERT_TRUE(stereo);
    EXPECT_NEAR(stereo->length(), 0.5f, 1e-6f);
    EXPECT_EQ(stereo->channels(), 2);
    EXPECT_EQ(stereo->frequency(), 44100);

    auto cut = wav(8000, 1, 8, 8000);
    cut.resize(cut.size() - 4000);  // a streamed file whose data size was never fixed
    auto shortened = AudioClip::fromBytes("cut", cut);
    ASSERT_TRUE(shortened);
    // The header still states 8000 bytes but 4000 are there, and the length follows what is there.
    EXPECT_NEAR(shortened->length(), 0.5f, 1e-6f);

    struct Bad {
        const char* what;
        engine::Bytes bytes;
    };
    engine::Bytes noFormat = wav(8000, 1, 8, 10);
    // Byte 12 is the first letter of the format chunk's name, after the 4 + 4 + 4 bytes of the
    // RIFF header.
    noFormat[12] = 'x';  // the format chunk loses its name
    engine::Bytes headerOnly = wav(8000, 1, 8, 0);
    // Cuts inside the format chunk, whose body spans bytes 20 to 35.
    headerOnly.resize(30);
    const Bad cases[] = {
        {"not audio", engine::Bytes{'a', 'b', 'c', 'd', 'e'}},
        {"compressed WAV", wav(8000, 1, 8, 10, false, 2)},
        {"no format", noFormat},
        {"header only", headerOnly},
        {"damaged Ogg", engine::Bytes{'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // Cleared for each case, or an earlier refusal would satisfy the check for a later one.
        problems.clear();
        EXPECT_FALSE(AudioClip::fromBytes(c.what, c.bytes)) << c.what;
        EXPECT_TRUE(logged("refused")) << c.what;
    }
}

TEST_F(AudioSourceTest, OpeningTheDeviceFallsBackToTheRecorderWithoutOne) {
    bool device = engine::Audio::openDevice();
    // A recorder exists exactly when no device was opened, so the test holds on machines with and
    // without sound.
    EXPECT_EQ(engine::Audio::recorder() == nullptr, device);
    source->play();  // plays on whichever output there is
    EXPECT_TRUE(source->isPlaying());
    source->stop();
    engine::Audio::reset();
    // A reset brings the recorder back, whichever output was in use.
    EXPECT_NE(engine::Audio::recorder(), nullptr);
}

TEST_F(AudioSourceTest, ClipsLoadFromBundles) {
    auto bundle = testsupport::oneAssetBundle("audio/ui", "click", engine::AssetKind::AudioClip,
                                              wav(8000, 1, 8, 2000));
    ASSERT_TRUE(bundle);
    auto click = AudioClip::fromBundle(*bundle, "click");
    ASSERT_TRUE(click);
    EXPECT_EQ(click->name(), "click");
    // 2000 bytes at 8000 per second are 0.25 s.
    EXPECT_NEAR(click->length(), 0.25f, 1e-6f);
    EXPECT_FALSE(AudioClip::fromBundle(*bundle, "missing"));
}
