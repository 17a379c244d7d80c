/*
 * Plays clips through SDL_mixer, using the mixer's channel number as the voice. open() brings up
 * the audio subsystem and the device, and the destructor takes them down in reverse. start() gets
 * the decoded clip from chunkOf(), which decodes on first use and afterwards answers from chunks_.
 */
#include "engine/audio/MixerAudioOutput.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr int kChannels = 32;

// Rounds to the nearest mixer step: 0.7 of 128 is 89.6 and becomes 90.
int mixerVolume(float volume) {
    return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

}  // namespace

std::unique_ptr<MixerAudioOutput> MixerAudioOutput::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log::info(std::string("no sound device: ") + Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    return std::unique_ptr<MixerAudioOutput>(new MixerAudioOutput);
}

MixerAudioOutput::~MixerAudioOutput() {
    // Channels stop before their chunks are freed, and the chunks go before the mixer closes.
    Mix_HaltChannel(-1);
    for (auto& [clip, held] : chunks_) Mix_FreeChunk(held.second);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudioOutput::chunkOf(const std::shared_ptr<const AudioClip>& clip) {
    auto found = chunks_.find(clip.get());
    if (found != chunks_.end()) return found->second.second;
    const auto& bytes = clip->bytes();
    // The stream reads the clip's bytes in place, and the 1 passed below makes the mixer close the
    // stream, also when decoding fails.
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    Mix_Chunk* chunk = stream ? Mix_LoadWAV_RW(stream, 1) : nullptr;
    if (!chunk) {
        Log::error("audio clip " + clip->name() + " cannot be decoded: " + Mix_GetError());
        return nullptr;
    }
    // Holding the clip keeps its address from being reused by another clip, which would then find
    // the wrong chunk. Failures are not stored, so a bad clip is tried and logged again at each
    // start.
    chunks_[clip.get()] = {clip, chunk};
    return chunk;
}

int MixerAudioOutput::start(const std::shared_ptr<const AudioClip>& clip, const std::string&,
                            bool loop, float volume, float) {
    Mix_Chunk* chunk = chunkOf(clip);
    if (!chunk) return -1;
    // The first -1 asks for any free channel; the loop count is -1 for endless and 0 for a single
    // pass.
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) {
        Log::warning("audio clip " + clip->name() + " not played: every channel is busy");
        return -1;
    }
    Mix_Volume(channel, mixerVolume(volume));
    return channel;
}

void MixerAudioOutput::setVolume(int voice, float volume) {
    if (voice >= 0) Mix_Volume(voice, mixerVolume(volume));
}

void MixerAudioOutput::stop(int voice) {
    if (voice >= 0) Mix_HaltChannel(voice);
}

void MixerAudioOutput::ended(int voice) {
    // The mixer has let the channel go already; halting covers a clock that ran ahead.
    stop(voice);
}

}  // namespace engine
