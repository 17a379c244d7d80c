#pragma once

#include <cstdint>

// The "dup_type" of the current dungeon's "dup_cfg" row, for the records' display rules.
class DungeonKind {
  public:
    static constexpr std::int32_t kBossDup = 13;
    static constexpr std::int32_t kGuildWar = 15;
    static constexpr std::int32_t kBossHome = 24;
    static constexpr std::int32_t kGVGC = 35;

    // Whether the dungeon the hero is in has that type; never on a normal map.
    static bool currentIs(std::int32_t dupType);
};
