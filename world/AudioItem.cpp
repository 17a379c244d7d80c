/*
 * Takes one sound from request to release: playData drops the previous sound and asks the loader
 * for a clip, onLoad hands the clip to the source, and play starts it at once or after the
 * record's delay. From the start on, FixedUpdate watches the source and clears the item when it
 * falls silent, which returns the clip. Fades run beside this as repeated invokes that move
 * currentVolumn towards endVolumn. The item outlives its sounds and can be given another record
 * until dispose is called.
 */
#include "world/AudioItem.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "entities/PlayerData.h"
#include "resources/LoadManager.h"
#include "world/QOR_AudioDefine.h"

namespace {

// Built the same way for LoadAudio and removeLoad, so that a cancelled request names the same item
// and method as the one that was made.
LoadRequest::DownCompleteDelegate arrivalOf(AudioItem* item) {
    return LoadRequest::DownCompleteDelegate::bind(item, &AudioItem::onLoad);
}

}  // namespace

// These names must match the strings given to invoke, invokeRepeating and cancelInvoke below.
void AudioItem::Awake() {
    registerOperation("delayPlay", [this] { delayPlay(); });
    registerOperation("up", [this] { up(); });
    registerOperation("down", [this] { down(); });
    registerOperation("muteMusic", [this] { muteMusic(); });
}

void AudioItem::OnDestroy() {
    clear();
}

bool AudioItem::gone() const {
    return isDestroying() || isDestroyed() || !gameObject() || gameObject()->isDestroying();
}

// The source is made only by callers that need one. setVolume, setMute, isPlaying, Stop and clear
// read _audioSource directly, so they never create a source just to silence or query it.
engine::AudioSource* AudioItem::audioSource() {
    if (gone()) return nullptr;
    if (auto* source = _audioSource.get()) return source;
    auto* source = gameObject()->addComponent<engine::AudioSource>();
    _audioSource = source;
    return source;
}

std::shared_ptr<const engine::AudioClip> AudioItem::clip() {
    engine::AudioSource* source = audioSource();
    return source ? source->clip() : nullptr;
}

void AudioItem::setClip(std::shared_ptr<const engine::AudioClip> clip) {
    if (auto* source = audioSource()) source->setClip(std::move(clip));
}

// The user's setting counts as a percentage: volume 0.5 with setting 80 and a channel factor of 1
// gives 0.5 * 80 * 1 / 100 = 0.4. Without a record, or for a kind other than music and sound, the
// volume passes through unscaled.
float AudioItem::checkSound(float volume) const {
    if (!data_) return volume;
    int setting = 0;
    switch (data_->kind()) {
        case QOR_AudioDefine::MUSIC:
            setting = PlayerData::getInstance().musicVolume();
            break;
        case QOR_AudioDefine::SOUND:
            setting = PlayerData::getInstance().effectVolume();
            break;
        default:
            return volume;
    }
    const float channel =
        QOR_AudioDefine::defaultVolumn[static_cast<std::size_t>(data_->player_id())];
    return volume * static_cast<float>(setting) * channel / 100;
}

// currentVolumn keeps the unscaled value, so calling this again with volume() applies changed user
// settings without scaling twice.
void AudioItem::setVolume(float value) {
    currentVolumn = std::clamp(value, 0.0f, 1.0f);
    if (auto* source = _audioSource.get()) source->setVolume(checkSound(currentVolumn));
}

// The flag is kept even without a source; startSource applies it later.
void AudioItem::setMute(bool value) {
    _isMute = value;
    if (auto* source = _audioSource.get()) source->setMute(value);
}

bool AudioItem::loop() {
    engine::AudioSource* source = audioSource();
    return source && source->loop();
}

void AudioItem::setLoop(bool value) {
    if (auto* source = audioSource()) source->setLoop(value);
}

bool AudioItem::isPlaying() const {
    auto* source = _audioSource.get();
    return source && source->isPlaying();
}

std::string AudioItem::id() const {
    return data_ ? data_->id() : std::string();
}

std::string AudioItem::ownerId() const {
    return data_ ? data_->ownerId : std::string();
}

void AudioItem::setMinDistance(float distance) {
    if (auto* source = audioSource()) source->setMinDistance(distance);
}

void AudioItem::setMaxDistance(float distance) {
    if (auto* source = audioSource()) source->setMaxDistance(distance);
}

void AudioItem::setRollOff(engine::AudioRolloffMode mode) {
    engine::AudioSource* source = audioSource();
    if (!source) return;
    source->setRolloffMode(mode);
    source->setDopplerLevel(0);
}

void AudioItem::setDopplerLevel(float level) {
    if (auto* source = audioSource()) source->setDopplerLevel(level);
}

void AudioItem::playData(const QOR_AudioVo& value) {
    // Must come before data_ is replaced: clear uses the old record's path to cancel its load.
    clear();
    canCheckEnd_ = false;
    data_ = value;
    LoadManager::getInstance().LoadAudio(data_->path(), arrivalOf(this), {}, {}, {}, 2);
}

void AudioItem::onLoad(LoadRequest& lr, const std::any&) {
    engine::AudioSource* source = audioSource();
    // The item or its object may have been destroyed while the clip was loading.
    if (!source) {
        engine::Log::error("加载完成时声音对象已被删除" + (data_ ? data_->path() : lr.url()));
        return;
    }
    // Borrowed under kOwner; clear gives it back under the same name.
    res = LoadManager::getInstance().getResource(lr, kOwner);
    // A result without a clip leaves the item loading, as a load that never arrives does.
    if (!res || !res->audioClip) return;
    source->setClip(res->audioClip);
    // Undoes the level an earlier fade left behind, and scales the source by the new record's kind
    // and channel.
    setVolume(1);
    source->setLoop(data_ && data_->loop());
    play(0);
}

void AudioItem::play(std::uint64_t) {
    engine::AudioSource* source = audioSource();
    if (!source) return;
    if (data_) {
        source->setPitch(1);
        // canCheckEnd_ stays false during the wait; otherwise FixedUpdate would take the silent
        // source for a finished sound and clear the record.
        if (data_->delay_time() > 0) {
            invoke("delayPlay", data_->delay_time());
            return;
        }
    }
    startSource();
}

void AudioItem::delayPlay() {
    startSource();
}

void AudioItem::startSource() {
    engine::AudioSource* source = audioSource();
    if (!source) return;
    source->play();
    source->setMute(_isMute);
    canCheckEnd_ = true;
}

// Also completes a Stop: the source no longer plays, so the next fixed step releases clip and
// record. clear resets canCheckEnd_, so this happens once per start.
void AudioItem::FixedUpdate() {
    if (canCheckEnd_ && !isPlaying()) clear();
}

void AudioItem::Stop() {
    if (auto* source = _audioSource.get()) source->stop();
}

void AudioItem::fade(float v, bool stopAtZero) {
    if (isDispose || !isPlaying()) return;
    if (v == 0 && currentVolumn == 0) {
        setMute(true);
        return;
    }
    stopWhenZero = stopAtZero;
    if (v > endVolumn) {
        countUpTo(v);
    } else {
        countDownTo(v);
    }
}

void AudioItem::fadeIn() {
    if (isPlaying() && !isDispose) fade(1, false);
}

// The source is muted but not stopped, so isPlaying stays true and a later fadeIn can bring the
// sound back.
void AudioItem::fadeOut() {
    if (!isPlaying() || isDispose) return;
    fade(0, false);
    invoke("muteMusic", 1);
}

void AudioItem::countUpTo(float volume) {
    // Both directions are cancelled first, so that an older fade cannot pull the volume the other
    // way.
    clearTimeOut();
    setMute(false);
    endVolumn = volume;
    invokeRepeating("up", delay, delay);
}

void AudioItem::countDownTo(float volume) {
    setMute(false);
    clearTimeOut();
    endVolumn = volume;
    invokeRepeating("down", delay, delay);
}

// The last step lands exactly on the target: from 0.5 with target 0.52, next is 0.55, so the
// repeat is cancelled and 0.52 is set.
void AudioItem::up() {
    const float next = currentVolumn + rate;
    if (next < endVolumn) {
        setVolume(next);
        return;
    }
    clearTimeOut();
    setVolume(endVolumn);
}

void AudioItem::down() {
    const float next = currentVolumn - rate;
    if (next > endVolumn) {
        setVolume(next);
        return;
    }
    clearTimeOut();
    setVolume(endVolumn);
    // The exact comparison holds because endVolumn is the requested value, not a sum of steps.
    if (stopWhenZero && endVolumn == 0) Stop();
}

void AudioItem::muteMusic() {
    cancelInvoke("muteMusic");
    setMute(true);
}

void AudioItem::clearTimeOut() {
    cancelInvoke("up");
    cancelInvoke("down");
}

void AudioItem::clear() {
    canCheckEnd_ = false;
    // A delayed start belongs to the record being dropped.
    cancelInvoke("delayPlay");
    // The source lets go of the clip before the resource is returned to the loader.
    if (auto* source = _audioSource.get()) source->setClip(nullptr);
    if (data_) LoadManager::getInstance().removeLoad(data_->path(), arrivalOf(this));
    data_.reset();
    if (res) LoadManager::getInstance().returnResource(res, kOwner);
    res.reset();
}

// isDispose makes later fades do nothing. The source is destroyed and its ref emptied first, so
// the clear below no longer touches it.
void AudioItem::dispose() {
    isDispose = true;
    if (auto* source = _audioSource.get()) {
        clearTimeOut();
        source->stop();
        source->setClip(nullptr);
        engine::Object::destroy(source);
    }
    _audioSource.reset();
    // A positioned sound's object exists only for it, also while its clip is still loading.
    const bool ownObject = data_ && data_->player_id() == QOR_AudioDefine::SCENE_PLAYER;
    // Drops data_, which is why ownObject is worked out before it.
    clear();
    if (!gone()) {
        engine::GameObject* object = gameObject();
        engine::Object::destroy(this);
        // Other channels' items share their host with more items, so there only the component is
        // destroyed.
        if (ownObject) engine::Object::destroy(object);
    }
}

void AudioItem::setVisible(bool isShow) {
    if (!gone()) gameObject()->setActive(isShow);
}
