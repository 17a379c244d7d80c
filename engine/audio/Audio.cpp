/*
 * Keeps the one output and the list of playing sources, and moves those sources on at each step.
 * Sources join and leave through startPlaying and stopPlaying; changing the output stops them
 * first, while the old output still exists. Until one is chosen, output() falls back to the silent
 * recorder.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/MixerAudioOutput.h"
#include "engine/audio/SilentAudioRecorder.h"
#include "engine/scene/MainLoop.h"
#include "engine/time/Time.h"

namespace engine {
namespace {

struct AudioState {
    std::unique_ptr<AudioOutput> output;
    // Not owned: it points at the object in `output`, so both must change together.
    SilentAudioRecorder* recorder = nullptr;
    std::vector<AudioSource*> playing;
};

AudioState& state() {
    static AudioState s;
    return s;
}

void stopAll() {
    // A copy, because stopPlaying erases from the list this loop would be walking.
    auto playing = state().playing;
    for (AudioSource* source : playing) source->stop();
}

}  // namespace

bool Audio::openDevice() {
    stopAll();
    auto& s = state();
    s.output.reset();
    if (auto mixer = MixerAudioOutput::open()) {
        s.output = std::move(mixer);
        s.recorder = nullptr;
        return true;
    }
    useSilentRecorder();
    return false;
}

SilentAudioRecorder& Audio::useSilentRecorder() {
    stopAll();
    auto recorder = std::make_unique<SilentAudioRecorder>();
    auto& s = state();
    s.recorder = recorder.get();
    s.output = std::move(recorder);
    return *s.recorder;
}

SilentAudioRecorder* Audio::recorder() {
    return state().recorder;
}

AudioOutput& Audio::output() {
    if (!state().output) useSilentRecorder();
    return *state().output;
}

void Audio::step() {
    auto seconds = static_cast<float>(Time::unscaledDeltaTime());
    // A copy: a source that ends leaves the list.
    auto playing = state().playing;
    for (AudioSource* source : playing) source->advance(seconds);
}

void Audio::reset() {
    useSilentRecorder();
}

void Audio::startPlaying(AudioSource* source) {
    auto& playing = state().playing;
    // An empty list means the step may not be registered yet; with nothing playing it does no
    // work.
    if (playing.empty()) MainLoop::setFrameStep("audio", FramePhase::LateUpdate, &Audio::step);
    // A source listed twice would be advanced twice a frame.
    if (std::find(playing.begin(), playing.end(), source) == playing.end()) {
        playing.push_back(source);
    }
}

void Audio::stopPlaying(AudioSource* source) {
    std::erase(state().playing, source);
}

}  // namespace engine
