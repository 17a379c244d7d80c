#pragma once

#include <cstdint>

// The state byte of the server's add and remove battle-state commands.
enum class BattleState : std::uint8_t {
    eInvincible = 1,
    eCanNotUseSkill = 2,
    eCanNotMove = 3,
    eCanNotHurtBoss = 4,
    eCertainlyCrit = 5,
    eCanNotAddHP = 6,
    eImmuneControl = 7,
    eCanNotHurtMonster = 8,
    eCanBossNotUseSkill = 9,
    eStateCount = 10,
};
