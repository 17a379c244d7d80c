#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "tools/MapCell.h"
#include "tools/TetrisCell.h"

// One level of the dungeon: its pieces and its covered cells as last saved into it.
struct TetrisDup {
    std::int32_t Id = 0;
    std::vector<std::shared_ptr<TetrisCell>> TetrisCellList;
    std::vector<std::shared_ptr<MapCell>> TetrisMapList;
};
