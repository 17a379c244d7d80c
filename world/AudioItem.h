#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "world/QOR_AudioVo.h"

class LoadParam;
class LoadRequest;

// One reusable sound player on a scene object: loads a record's clip through the asset loader,
// starts it at once or after the record's delay, scales its volume by the user's settings and
// the channel, fades in fixed steps and gives the clip back once the sound has ended.
class AudioItem : public engine::Component {
  public:
    static constexpr const char* kOwner = "Audio";

    AudioItem() = default;
    // A copy starts idle: the record, the borrowed clip and the source stay with the original.
    AudioItem(const AudioItem& other) : Component(other) {}

    // Created on first use; null once the item or its object is destroyed.
    engine::AudioSource* audioSource();
    void setAudioSource(engine::AudioSource* source) { _audioSource = source; }

    std::shared_ptr<const engine::AudioClip> clip();
    void setClip(std::shared_ptr<const engine::AudioClip> clip);
    float volume() const { return currentVolumn; }
    // Clamped to 0..1; the source gets it through the volume rule.
    void setVolume(float value);
    bool mute() const { return _isMute; }
    void setMute(bool value);
    bool loop();
    void setLoop(bool value);
    bool isPlaying() const;
    // Empty without a record.
    std::string id() const;
    std::string ownerId() const;
    void setMinDistance(float distance);
    void setMaxDistance(float distance);
    // Also turns the Doppler effect off.
    void setRollOff(engine::AudioRolloffMode mode);
    void setDopplerLevel(float level);

    void playData(const QOR_AudioVo& value);
    void onLoad(LoadRequest& lr, const std::any& paramObj);
    // The delay counts output samples and is always 0 here.
    void play(std::uint64_t delay);
    void delayPlay();
    void Stop();
    void fade(float v, bool stopWhenZero);
    void fadeIn();
    void fadeOut();
    void countUpTo(float volume);
    void countDownTo(float volume);
    void up();
    void down();
    void muteMusic();
    void clearTimeOut();
    void clear();
    void dispose();
    void setVisible(bool isShow);
    // The source volume for an item volume.
    float checkSound(float volume) const;

    const std::optional<QOR_AudioVo>& data() const { return data_; }
    bool canCheckEnd() const { return canCheckEnd_; }

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void FixedUpdate() override;
    void startSource();
    bool gone() const;

    engine::Ref<engine::AudioSource> _audioSource;
    bool _isMute = false;
    bool canCheckEnd_ = false;
    float currentVolumn = 1;
    std::optional<QOR_AudioVo> data_;
    float delay = 0.1f;
    float endVolumn = 0;
    bool isDispose = false;
    float rate = 0.05f;
    std::shared_ptr<LoadParam> res;
    bool stopWhenZero = false;
};
