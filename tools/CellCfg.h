#pragma once

#include <array>
#include <vector>

#include "engine/core/Vector3.h"
#include "tools/TetrisType.h"

// The 3 x 3 pattern of one piece kind: rows a (top), b and c, 1 for an occupied cell.
class CellCfg {
  public:
    TetrisType tetrisType = TetrisType::t1;
    engine::Vector3 a;
    engine::Vector3 b;
    engine::Vector3 c;
    // [row][column], built by Init.
    std::array<std::array<int, 3>, 3> cellMap{};
    // The nine values row by row, built by Init.
    std::vector<int> tetrisList;

    void Init();

    // The pattern its name lists, initialised.
    static CellCfg fromType(TetrisType type);
};
