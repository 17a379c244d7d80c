#pragma once

#include <cstdint>

// One cell of the dungeon layout grid.
struct MapCell {
    std::int32_t index = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    // 0 empty, 1 covered by a piece.
    std::int32_t state = 0;
    // The covering piece's id and the pattern slot lying here.
    std::int32_t CellId = 0;
    std::int32_t CellIndex = 0;
};
