/*
 * Finds a sound item for each request and controls the items as groups. A record's kind and
 * channel decide where the item comes from: the login items, a new object placed in the scene, or
 * the channel's pool on the main camera. init creates the pools, and without them pool returns
 * null and pooled requests are dropped. A clip passed in directly is the chat voice, which mutes
 * the other pools until its timer calls msgHandler. The lists hold refs to items that can vanish
 * with their object, so they are pruned before they are walked.
 */
#include "world/AudioManager.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "core/QOR_FrameTimerManager.h"
#include "data/CommonConfig.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "world/QOR_AudioDefine.h"

namespace {

constexpr std::string_view kLoginHost = "Main Camera";

// Items destroyed with their object (a scene change) leave the list.
void prune(AudioManager::ItemList& list) {
    // The walks dereference the remaining refs without checking them, so a list must be pruned
    // first.
    std::erase_if(list,
                  [](const AudioManager::Item& item) { return !item || item->isDestroying(); });
}

engine::GameObject* mainCameraObject() {
    engine::Camera* camera = engine::Camera::main();
    return camera ? camera->gameObject() : nullptr;
}

// A limit that is not a number allows no growth.
std::size_t poolLimit(int type) {
    try {
        // A negative limit becomes 0; converted directly to size_t it would turn into a huge one.
        return static_cast<std::size_t>(std::max(0, CommonConfig::getSountLength(type)));
    } catch (const std::invalid_argument& error) {
        engine::Log::error(std::string("common_cfg: sound pool limit: ") + error.what());
        return 0;
    }
}

// "Music" in this class means every channel but the chat voice's, so effects are muted and faded
// too.
bool isMusicPool(int type) {
    return type != QOR_AudioDefine::CHAT_PLAYER;
}

}  // namespace

void AudioManager::play(const std::string& id) {
    if (id.empty()) return;
    _play(QOR_AudioVo(id));
}

void AudioManager::play(const std::string& id, const std::string& ownerId) {
    if (id.empty()) return;
    QOR_AudioVo vo(id, ownerId);
    // An owner's new request is dropped, not queued, while its sound in the same channel still
    // plays. An empty owner is never held back.
    if (isOwnerPlaying(vo.player_id(), ownerId)) return;
    _play(vo);
}

// Unlike play with an owner, this cuts off what the owner's item is playing and starts the new
// sound in its place.
void AudioManager::playForReset(const std::string& id, const std::string& ownerId, bool mustGet) {
    if (id.empty() || ownerId.empty()) return;
    QOR_AudioVo vo(id, ownerId);
    if (!vo.hasConfig() || !vo.canPlay()) return;
    AudioItem* item = GetAudioItemByOwnerForce(vo, mustGet);
    if (!item) return;
    item->Stop();
    item->playData(vo);
}

// The voice's end is timed from delaytimes, not from the source: 5 gives a timer entry of 5 + 3 =
// 8. Without an item nothing is muted and no timer is set.
void AudioManager::play(std::shared_ptr<const engine::AudioClip> clip, int delaytimes) {
    if (!clip) return;
    AudioItem* item = GetAudioItem(QOR_AudioDefine::CHAT_PLAYER, true);
    if (!item) return;
    // Remembered so that msgHandler can stop this item.
    chatAS = item;
    item->Stop();
    // The voice has no record: the item's previous one must not scale or delay it.
    item->clear();
    // With the record cleared, checkSound returns the volume unscaled, so the voice ignores the
    // music and effect settings.
    item->setVolume(1);
    item->setClip(std::move(clip));
    item->setMute(false);
    item->play(0);
    // From here until msgHandler, allMusicDownTo returns without touching the pools.
    isPlayingVioce = true;
    muteAllMusic();
    // Ignored while an earlier clip's entry is there: its end time stands.
    QOR_FrameTimerManager::getTimer(kChatTimer)
        ->add(static_cast<float>(delaytimes + 3), 1, QOR_TimerFrame::OnTick0(&msgHandler),
              QOR_TimerFrame::OnTick0(&msgOver));
}

void AudioManager::_play(const QOR_AudioVo& vo) {
    if (!vo.hasConfig() || !vo.canPlay()) return;
    AudioItem* item = nullptr;
    // The kind is tested before the channel, so a login record uses the login items whatever its
    // player_id is.
    if (vo.kind() == QOR_AudioDefine::LOGIN) {
        item = GetLoginAudioItem(vo.player_id());
    } else if (vo.player_id() == QOR_AudioDefine::SCENE_PLAYER) {
        item = GetSceneAudioItem(vo);
        if (item) {
            item->setMaxDistance(static_cast<float>(vo.maxDistance()));
            item->setMinDistance(static_cast<float>(vo.minDistance()));
            item->setRollOff(engine::AudioRolloffMode::Linear);
        }
    } else {
        // Without mustGet, a pool that is full and busy gives null and the sound is skipped.
        item = GetAudioItem(vo, false);
    }
    if (item) item->playData(vo);
}

// The pointer refers into dic and stays valid while other channels are added, but not after
// dic.clear().
AudioManager::ItemList* AudioManager::pool(int playerType) {
    auto found = dic.find(playerType);
    if (found == dic.end()) return nullptr;
    prune(found->second);
    return &found->second;
}

// Each call adds one more AudioItem to the host, so one object can carry a whole pool. A null list
// is for an item whose ref is kept elsewhere.
AudioItem* AudioManager::newItem(engine::GameObject* host, ItemList* list) {
    if (!host) return nullptr;
    AudioItem* item = host->addComponent<AudioItem>();
    if (list) list->push_back(item);
    return item;
}

// With limit 3 and three effects playing, a request gets null, or a fourth item if mustGet is set.
// A background pool reuses its item even while it plays, so it grows only from empty.
AudioItem* AudioManager::walkPool(int type, bool mustGet, const QOR_AudioVo* vo) {
    engine::GameObject* host = mainCameraObject();
    ItemList* list = pool(type);
    if (!host || !list) return nullptr;
    // Background pools replace what plays; the others take an idle item.
    const bool everyItem = type <= QOR_AudioDefine::BG_PLAYER;
    const bool unique = vo && !everyItem && vo->unique();
    AudioItem* chosen = nullptr;
    for (const Item& ref : *list) {
        AudioItem* item = ref.get();
        const bool playing = item->isPlaying();
        // A unique sound that is already playing is not started a second time.
        if (unique && playing && item->id() == vo->id()) return nullptr;
        if (!everyItem && playing) continue;
        if (!vo) return item;
        // The walk goes on after a match, because a later item may still be playing the same
        // unique sound.
        chosen = item;
    }
    if (chosen) return chosen;
    if (list->size() >= poolLimit(type) && !mustGet) return nullptr;
    return newItem(host, list);
}

AudioItem* AudioManager::GetAudioItem(const QOR_AudioVo& vo, bool mustGet) {
    return walkPool(vo.player_id(), mustGet, &vo);
}

AudioItem* AudioManager::GetAudioItem(int playerType, bool mustGet) {
    return walkPool(playerType, mustGet, nullptr);
}

// The owner's own item comes first, even if it is playing, so that one owner does not take up two.
// Only then is an idle item taken over, and a new one is the last resort.
AudioItem* AudioManager::ownersItem(ItemList& list, std::string_view owner, bool canGrow,
                                    engine::GameObject* host) {
    for (const Item& ref : list) {
        if (ref->ownerId() == owner) return ref.get();
    }
    for (const Item& ref : list) {
        if (!ref->isPlaying()) return ref.get();
    }
    return canGrow ? newItem(host, &list) : nullptr;
}

AudioItem* AudioManager::GetAudioItemByOwnerForce(const QOR_AudioVo& vo, bool mustGet) {
    if (vo.ownerId.empty()) return nullptr;
    // The size is read after pool has pruned the list, so destroyed items do not count towards the
    // limit.
    if (ItemList* list = pool(vo.player_id())) {
        const bool canGrow = list->size() < poolLimit(vo.player_id()) || mustGet;
        return ownersItem(*list, vo.ownerId, canGrow, mainCameraObject());
    }
    // Before the world starts the login items serve.
    engine::GameObject* host = engine::GameObject::find(kLoginHost);
    if (!host) return nullptr;
    prune(loginList);
    return ownersItem(loginList, vo.ownerId, loginList.size() < kLoginItems || mustGet, host);
}

AudioItem* AudioManager::GetLoginAudioItem(int playerType) {
    engine::GameObject* host = engine::GameObject::find(kLoginHost);
    if (!host) return nullptr;
    if (playerType == QOR_AudioDefine::BG_PLAYER) {
        // The login background has a single item, which each new track takes over, playing or not.
        if (!loginBgItem) loginBgItem = newItem(host, nullptr);
        return loginBgItem.get();
    }
    prune(loginList);
    for (const Item& ref : loginList) {
        if (!ref->isPlaying()) return ref.get();
    }
    // With three login items all playing, a fourth sound is dropped.
    if (loginList.size() >= kLoginItems) return nullptr;
    return newItem(host, &loginList);
}

AudioItem* AudioManager::GetSceneAudioItem(const QOR_AudioVo& vo) {
    ItemList* list = pool(vo.player_id());
    // Checked before the object is created, so that none is left in the scene without an item.
    if (!list) return nullptr;
    engine::GameObject* object = engine::GameObject::create(vo.id());
    // The record's second coordinate goes on the z axis; y stays 0.
    object->transform()->setPosition({static_cast<float>(vo.px()), 0, static_cast<float>(vo.py())});
    return newItem(object, list);
}

// Items that are only stopped stay in the pool for reuse. Disposed ones are left out of the
// rebuilt list at once.
void AudioManager::stop(int playerType, std::optional<std::string_view> name, bool isDispose) {
    ItemList* list = pool(playerType);
    if (!list) return;
    ItemList kept;
    for (const Item& ref : *list) {
        AudioItem* item = ref.get();
        const bool matches = !name || item->id() == *name;
        if (matches) item->Stop();
        if (matches && isDispose) {
            item->dispose();
            continue;
        }
        kept.push_back(ref);
    }
    *list = std::move(kept);
}

// A finished item no longer matches, because its clear dropped the record. A match that is still
// loading or waiting for its delay gives false.
bool AudioManager::isPlaying(int playerType, std::string_view name) {
    ItemList* list = pool(playerType);
    if (!list) return false;
    for (const Item& ref : *list) {
        if (ref->id() == name) return ref->isPlaying();
    }
    return false;
}

bool AudioManager::isOwnerPlaying(int playerType, std::string_view owner) {
    if (owner.empty()) return false;
    ItemList* list = pool(playerType);
    if (!list) return false;
    for (const Item& ref : *list) {
        if (ref->ownerId() == owner) return ref->isPlaying();
    }
    return false;
}

// The login items are not in dic and so are not reached. The action runs during the walk and must
// not add or remove pool items.
template <typename Action>
void AudioManager::forMusic(Action action) {
    for (auto& [type, list] : dic) {
        if (!isMusicPool(type)) continue;
        prune(list);
        for (const Item& ref : list) action(*ref);
    }
}

// stopWhenZero matters only with isFade; otherwise the volume is set at once and the items play
// on, even at 0.
void AudioManager::allMusicDownTo(float volume, int type, bool stopWhenZero, bool isFade) {
    // The chat voice has muted the pools; leave them as they are.
    if (isPlayingVioce) return;
    auto apply = [&](AudioItem& item) {
        if (isFade) {
            item.fade(volume, stopWhenZero);
        } else {
            item.setVolume(volume);
        }
    };
    if (type == -1) {
        forMusic(apply);
        return;
    }
    ItemList* list = pool(type);
    if (!list) return;
    for (const Item& ref : *list) apply(*ref);
}

// Muted items keep running, so after playAllMusic they are heard from where they have got to, not
// from the start.
void AudioManager::muteAllMusic() {
    forMusic([](AudioItem& item) { item.setMute(true); });
}

void AudioManager::playAllMusic() {
    forMusic([](AudioItem& item) { item.setMute(false); });
}

// Raises the items that are playing to volume 1 and unmutes them; the others are left as they are.
void AudioManager::muteAllMusicByFadeIn() {
    forMusic([](AudioItem& item) { item.fadeIn(); });
}

void AudioManager::muteAllMusicByFadeOut() {
    forMusic([](AudioItem& item) { item.fadeOut(); });
}

void AudioManager::resetMosicVolumn() {
    for (int type :
         {QOR_AudioDefine::BG_PLAYER, QOR_AudioDefine::SCENE_PLAYER, QOR_AudioDefine::UI_PLAYER}) {
        if (ItemList* list = pool(type)) _resetMosicVolumn(*list);
    }
}

// Setting an item's own volume again makes it read the user's settings anew: at volume 1 and
// channel factor 1, a setting changed from 80 to 40 takes the source from 0.8 to 0.4.
void AudioManager::_resetMosicVolumn(const ItemList& items) {
    for (const Item& ref : items) {
        if (AudioItem* item = ref.get()) item->setVolume(item->volume());
    }
}

// Ends the chat voice and lifts the mute that play put on the other pools.
void AudioManager::msgHandler() {
    if (AudioItem* item = chatAS.get()) item->Stop();
    chatAS.reset();
    isPlayingVioce = false;
    playAllMusic();
}

// With the entry gone, the next voice can add its own end time.
void AudioManager::msgOver() {
    QOR_FrameTimerManager::getTimer(kChatTimer)->remove(QOR_TimerFrame::OnTick0(&msgHandler));
}

void AudioManager::init() {
    dispose();
    // Each channel needs its key even while empty, because pool treats a missing key as not
    // initialised.
    for (int type = 0; type < QOR_AudioDefine::kChannelCount; ++type) dic.try_emplace(type);
    // The login items end here; from now on the pools serve the requests.
    if (AudioItem* item = loginBgItem.get()) item->dispose();
    loginBgItem.reset();
    prune(loginList);
    for (const Item& ref : loginList) ref->dispose();
    loginList.clear();
}

// Empties the lists but keeps the keys, so sounds can start again after removeAllSound. dispose
// removes the keys as well, and pooled requests then do nothing until init.
void AudioManager::disposePools() {
    for (auto& [type, list] : dic) {
        prune(list);
        for (const Item& ref : list) ref->dispose();
        list.clear();
    }
}

void AudioManager::dispose() {
    disposePools();
    dic.clear();
}

void AudioManager::removeAllSound(bool) {
    disposePools();
}

void AudioManager::playSceneSound(const std::string& id) {
    // Scripts still call it; scene sounds go through play.
    static_cast<void>(QOR_AudioVo(id));
}

void AudioManager::reset() {
    dic.clear();
    loginBgItem.reset();
    loginList.clear();
    chatAS.reset();
    isPlayingVioce = false;
}
