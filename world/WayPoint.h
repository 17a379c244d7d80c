#pragma once

#include <string>

#include "engine/core/Vector2.h"

class Cell;

// A corner of a smoothed path and the cell it was found in.
class WayPoint {
  public:
    WayPoint(Cell* cell, engine::Vector2 position) : cell(cell), position(position) {}

    std::string ToString() const;

    Cell* cell;
    engine::Vector2 position;
};
