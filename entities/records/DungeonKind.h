#pragma once

#include "world/DupType.h"

// The type of the dungeon the hero is in, for the records' display rules.
class DungeonKind {
  public:
    // Whether the current dungeon has that "dup_cfg" type; never on a normal map.
    static bool currentIs(DupType type);
};
