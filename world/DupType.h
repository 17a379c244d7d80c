/*
 * Gives the dungeon types fixed numbers in a 32-bit scoped enum; the numbers have gaps, so each is
 * written out instead of being counted up.
 */
#pragma once

#include <cstdint>

// Dungeon types: the "dup_type" of a "dup_cfg" row.
enum class DupType : std::int32_t {
    eArena = 10,
    eKillBattle = 11,
    eSpring = 12,
    eBossDup = 13,
    eLongevity = 14,
    eGuildWar = 15,
    eAttackCity = 16,
    eGuildSeat = 17,
    eCrossServerT = 20,
    eSwordsmanDup = 21,
    eBossHome = 24,
    eJCYT = 28,
    eBossWild = 32,
    eBossKF = 33,
    eMingHunDup = 34,
    eGVGC = 35,
    eKFWorldBoss = 38,
    eWorldBossNew = 41,
    eBMBoss = 48,
};
