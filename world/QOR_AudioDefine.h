#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "engine/codec/JsonReader.h"

// Channels, sound kinds and the built-in login records of the sound manager.
class QOR_AudioDefine {
  public:
    // Channels: each has one pool of sound items.
    static constexpr int CHAT_PLAYER = 0;
    static constexpr int BG_PLAYER = 1;
    static constexpr int SCENE_PLAYER = 2;
    static constexpr int EFFECT_PLAYER = 3;
    static constexpr int UI_PLAYER = 4;
    static constexpr int NPC_PLAYER = 5;
    static constexpr int OTHER_PLAYER = 6;
    static constexpr int kChannelCount = 7;

    // Sound kinds: music and sounds follow the user's volumes, chat and login sounds do not.
    static constexpr int MUSIC = 1;
    static constexpr int SOUND = 2;
    static constexpr int CHAT = 3;
    static constexpr int LOGIN = 4;

    static constexpr std::string_view LOGIN_CLICK = "LOGIN_CLICK";
    static constexpr std::string_view LOGIN_WIN_BG = "LOGIN_WIN_BG";

    // Volume factor of each channel.
    static constexpr std::array<float, kChannelCount> defaultVolumn = {1.0f, 0.7f, 0.7f, 0.4f,
                                                                       0.7f, 0.7f, 0.7f};

    static bool isChannel(int channel) { return channel >= 0 && channel < kChannelCount; }

    static std::shared_ptr<const engine::Json> longinClickConfig();
    static std::shared_ptr<const engine::Json> longinWinConfig();
    static std::shared_ptr<const engine::Json> createRoleConfig();
    // The built-in record of a login sound identifier, or null.
    static std::shared_ptr<const engine::Json> builtInConfig(std::string_view id);
};
