#pragma once

#include <cstdint>

// Battle results sent by the server; the values travel on the wire.
enum class S2CBattleCMD : std::uint8_t {
    eLaunchSkill = 1,
    eAddBattleState = 2,
    eRemoveBattleState = 3,
    eStruck = 4,
    eSkillError = 5,
    eSyncHP = 6,
    eSkillEffect = 7,
    eDie = 8,
    eBuffEvent = 9,
    eReviviscent = 10,
    eSkillMove = 11,
    eLaunchTargetSkill = 12,
    eForbidSkillMask = 13,
    eRemoteSkill = 14,
    eRecoverHP = 15,
    eJumpTo = 16,
    eRushTo = 17,
};
