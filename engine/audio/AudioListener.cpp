/*
 * Tracks listeners in the order they were enabled; the latest is current, and when it is disabled
 * the one enabled before it takes over.
 */
#include "engine/audio/AudioListener.h"

#include <algorithm>
#include <vector>

#include "engine/scene/ComponentRegistry.h"

namespace engine {

const ComponentRegistration<AudioListener> registrationAudioListener(ComponentModule::EngineCore,
                                                                     "engine.AudioListener");

namespace {

std::vector<AudioListener*>& running() {
    static std::vector<AudioListener*> listeners;
    return listeners;
}

}  // namespace

AudioListener* AudioListener::current() {
    return running().empty() ? nullptr : running().back();
}

void AudioListener::OnEnable() {
    running().push_back(this);
}

void AudioListener::OnDisable() {
    // The listener may be anywhere in the list, not just last.
    std::erase(running(), this);
}

}  // namespace engine
