#pragma once

#include <cstdint>

// Battle commands sent to the server; the values travel on the wire.
enum class C2SBattleCMD : std::uint8_t {
    eSkillAttack = 1,
    eJumpTo = 2,
    eRushTo = 3,
    eFightState = 4,
};
