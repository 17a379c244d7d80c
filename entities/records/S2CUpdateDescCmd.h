#pragma once

#include <cstdint>

// Commands of the server's description updates; the follower display range shares its first
// value with FeiPan.
enum class S2CUpdateDescCmd : std::int32_t {
    PLAYER_DISPLAY_BEGIN = 10,
    Mount = 11,
    Wing = 12,
    Weapon = 13,
    Clothe = 14,
    Morvath = 15,
    Halo = 16,
    PLAYER_DISPLAY_END = 17,
    GodSword_DISPLAY_BEGIN = 20,
    GodSword_DISPLAY_END = 21,
    PET_DISPLAY_BEGIN = 31,
    PET_DISPLAY_END = 32,
    WUXIA_DISPLAY_BEGIN = 41,
    FeiPan = 41,
    ZuoYi = 42,
    BeiShi = 43,
    WUXIA_DISPLAY_END = 44,
    Speed = 100,
    SkillSpeedup = 101,
    Name = 102,
    Level = 103,
    PlayerState = 104,
    PKMode = 105,
    Guild = 106,
    Team = 107,
    Title = 108,
    Camp = 109,
    GuildName = 110,
    SpouseName = 111,
    XianWuStage = 112,
    PKNum = 113,
};
