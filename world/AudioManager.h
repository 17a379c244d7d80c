#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/scene/Ref.h"
#include "world/AudioItem.h"
#include "world/QOR_AudioVo.h"

namespace engine {
class GameObject;
}

// The one place that starts and stops sounds: pools of sound items by channel, the login
// items used before the world starts, and the private chat voice that silences the other
// channels while it plays. Main thread only.
class AudioManager {
  public:
    using Item = engine::Ref<AudioItem>;
    using ItemList = std::vector<Item>;

    static constexpr std::size_t kLoginItems = 3;
    static constexpr std::string_view kChatTimer = "playPrivateChatVideo";

    static void play(const std::string& id);
    static void play(const std::string& id, const std::string& ownerId);
    static void playForReset(const std::string& id, const std::string& ownerId, bool mustGet);
    static void play(std::shared_ptr<const engine::AudioClip> clip, int delaytimes);
    static void _play(const QOR_AudioVo& vo);

    static AudioItem* GetAudioItem(const QOR_AudioVo& vo, bool mustGet);
    static AudioItem* GetAudioItem(int playerType, bool mustGet);
    static AudioItem* GetAudioItemByOwnerForce(const QOR_AudioVo& vo, bool mustGet);
    static AudioItem* GetLoginAudioItem(int playerType);
    static AudioItem* GetSceneAudioItem(const QOR_AudioVo& vo);

    // Every item of the pool when `name` is absent.
    static void stop(int playerType, std::optional<std::string_view> name, bool isDispose);
    static bool isPlaying(int playerType, std::string_view name);
    static bool isOwnerPlaying(int playerType, std::string_view owner);
    // `type` -1 is every pool but the chat voice's.
    static void allMusicDownTo(float volume, int type, bool stopWhenZero, bool isFade);
    static void muteAllMusic();
    static void playAllMusic();
    static void muteAllMusicByFadeIn();
    static void muteAllMusicByFadeOut();
    static void resetMosicVolumn();
    static void _resetMosicVolumn(const ItemList& items);
    static void msgHandler();
    static void msgOver();

    static void init();
    static void dispose();
    static void removeAllSound(bool removeAll);
    static void playSceneSound(const std::string& id);

    // The pool of a channel, or null before init and after dispose; items already destroyed
    // with their object are dropped from it first.
    static ItemList* pool(int playerType);
    // Forgets every item and pool without disposing them (tests).
    static void reset();

    static inline std::map<int, ItemList> dic;
    static inline Item loginBgItem;
    static inline ItemList loginList;
    static inline Item chatAS;
    static inline bool isPlayingVioce = false;

  private:
    static AudioItem* newItem(engine::GameObject* host, ItemList* list);
    static AudioItem* walkPool(int type, bool mustGet, const QOR_AudioVo* vo);
    static AudioItem* ownersItem(ItemList& list, std::string_view owner, bool canGrow,
                                 engine::GameObject* host);
    // Every live item of every pool but the chat voice's.
    template <typename Action>
    static void forMusic(Action action);
    static void disposePools();
};
