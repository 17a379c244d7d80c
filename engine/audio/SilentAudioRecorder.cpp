/*
 * Keeps a growing log of playback calls in place of sound. start() hands out a voice and adds its
 * Play entry; later calls go through note(), which copies that entry with a new kind, volume and
 * time, so each line names its clip and owner.
 */
#include "engine/audio/SilentAudioRecorder.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/time/Time.h"

namespace engine {

int SilentAudioRecorder::start(const std::shared_ptr<const AudioClip>& clip,
                               const std::string& owner, bool loop, float volume, float pitch) {
    // Counts on even after clear(), so an old voice is not mistaken for a new one.
    int voice = nextVoice_++;
    entries_.push_back(
        {Kind::Play, voice, clip->name(), owner, volume, Time::unscaledTime(), loop, pitch});
    return voice;
}

void SilentAudioRecorder::setVolume(int voice, float volume) {
    note(Kind::Volume, voice, volume);
}
void SilentAudioRecorder::stop(int voice) {
    note(Kind::Stop, voice, 0);
}
void SilentAudioRecorder::ended(int voice) {
    note(Kind::End, voice, 0);
}

const SilentAudioRecorder::Entry* SilentAudioRecorder::started(int voice) const {
    for (const auto& entry : entries_) {
        if (entry.voice == voice && entry.kind == Kind::Play) return &entry;
    }
    return nullptr;
}

void SilentAudioRecorder::note(Kind kind, int voice, float volume) {
    const Entry* play = started(voice);
    // After clear() a voice may have lost its Play entry; its Stop is then dropped too, or
    // soundingCount() would subtract a voice it never added.
    if (!play) return;
    // A copy, since `play` points into the list that grows below.
    Entry entry = *play;
    entry.kind = kind;
    entry.volume = volume;
    entry.time = Time::unscaledTime();
    entries_.push_back(std::move(entry));
}

std::size_t SilentAudioRecorder::soundingCount() const {
    std::size_t count = 0;
    for (const auto& entry : entries_) {
        if (entry.kind == Kind::Play) ++count;
        if (entry.kind == Kind::Stop || entry.kind == Kind::End) --count;
    }
    return count;
}

}  // namespace engine
