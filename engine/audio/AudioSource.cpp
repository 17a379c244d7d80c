/*
 * Runs one voice on the current output for a component and keeps that voice's volume in step with
 * its settings. play() starts the voice and registers the source with Audio; stop() and the end of
 * the clip in advance() undo both, and a negative voice_ marks a source that holds no voice.
 * Changes of volume and mute are sent at once through refreshVolume(), while a new distance or
 * blend is heard after the next advance().
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine {

const ComponentRegistration<AudioSource> registrationAudioSource(ComponentModule::EngineCore,
                                                                 "engine.AudioSource");

AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip_(other.clip_),
      volume_(other.volume_),
      mute_(other.mute_),
      loop_(other.loop_),
      pitch_(other.pitch_),
      spatialBlend_(other.spatialBlend_),
      minDistance_(other.minDistance_),
      maxDistance_(other.maxDistance_),
      rolloff_(other.rolloff_),
      doppler_(other.doppler_) {}

void AudioSource::setClip(std::shared_ptr<const AudioClip> clip) {
    // Setting the clip already held leaves playback running.
    if (clip != clip_) stop();
    clip_ = std::move(clip);
}

void AudioSource::setVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    refreshVolume();
}

void AudioSource::setMute(bool mute) {
    mute_ = mute;
    refreshVolume();
}

void AudioSource::setSpatialBlend(float blend) {
    spatialBlend_ = std::clamp(blend, 0.0f, 1.0f);
}
void AudioSource::setMinDistance(float distance) {
    minDistance_ = std::max(0.0f, distance);
    // Keeps max at or above min: a minimum of 600 lifts a maximum of 500 to 600.
    maxDistance_ = std::max(maxDistance_, minDistance_);
}
void AudioSource::setMaxDistance(float distance) {
    maxDistance_ = std::max(minDistance_, distance);
}

float AudioSource::effectiveVolume() const {
    if (mute_) return 0;
    AudioListener* listener = AudioListener::current();
    if (spatialBlend_ <= 0 || !listener) return volume_;
    float distance = Vector3::distance(transform()->position(), listener->transform()->position());
    float fade = 1;
    if (distance > minDistance_) {
        if (rolloff_ == AudioRolloffMode::Linear) {
            float range = maxDistance_ - minDistance_;
            // With min 1 and max 5, a distance of 3 gives 1 - 2/4 = 0.5. An empty range would
            // divide by zero, so everything past it is silent.
            fade = range > 0 ? std::max(0.0f, 1 - (distance - minDistance_) / range) : 0.0f;
        } else {
            // With min 1, a distance of 4 gives 0.25. Past maxDistance_ the fade stops falling.
            fade = minDistance_ / std::min(distance, maxDistance_);
        }
    }
    // Blends between flat and faded: blend 0.5 with fade 0.2 leaves 0.6 of the volume.
    return volume_ * (1 + spatialBlend_ * (fade - 1));
}

void AudioSource::play() {
    if (!clip_) {
        Log::warning("audio source on " + name() + " has no clip to play");
        return;
    }
    if (!isActiveAndEnabled()) {
        Log::warning("audio source on " + name() + " cannot play while it is not running");
        return;
    }
    // The old voice must go before voice_ is overwritten, or nothing could stop it any more.
    stop();
    time_ = 0;
    sentVolume_ = effectiveVolume();
    voice_ = Audio::output().start(clip_, name(), loop_, sentVolume_, pitch_);
    if (voice_ >= 0) Audio::startPlaying(this);
}

void AudioSource::stop() {
    if (voice_ < 0) return;
    Audio::output().stop(voice_);
    voice_ = -1;
    Audio::stopPlaying(this);
}

void AudioSource::refreshVolume() {
    if (voice_ < 0) return;
    float volume = effectiveVolume();
    // Compares with the last volume sent, not the last computed, so a slow drift adds up until it
    // is worth sending.
    if (std::abs(volume - sentVolume_) < 1e-4f) return;
    sentVolume_ = volume;
    Audio::output().setVolume(voice_, volume);
}

void AudioSource::advance(float seconds) {
    if (voice_ < 0) return;
    time_ += seconds * std::abs(pitch_);
    float length = clip_->length();
    if (time_ >= length) {
        // A clip of no length ends even when looping, since fmod by zero gives no number.
        if (!loop_ || length <= 0) {
            Audio::output().ended(voice_);
            voice_ = -1;
            time_ = 0;
            Audio::stopPlaying(this);
            return;
        }
        // Keeps the overshoot: a 2 second loop at 2.3 goes on from 0.3.
        time_ = std::fmod(time_, length);
    }
    refreshVolume();
}

}  // namespace engine
