#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "world/Cell.h"

// Hand-built navigation meshes in map pixels, vertices ordered as the mesh expects (interior on
// the positive side of every edge), indexes set and neighbours linked.
namespace navfixtures {

Cell orderedCell(engine::Vector2 a, engine::Vector2 b, engine::Vector2 c);

// Sets each cell's index to its position and links every pair that shares a side.
void indexAndLink(std::vector<Cell>& cells);

// Two triangles per square of the given (column, row) list, squares `size` pixels wide; square k
// gives cells 2k (lower right) and 2k + 1 (upper left). `warp`, when given, moves every grid
// corner (the same corner the same way, so neighbours stay joined).
std::vector<Cell> squares(const std::vector<std::pair<int, int>>& squares, float size = 100,
                          const std::function<engine::Vector2(engine::Vector2)>& warp = {});

// A straight corridor of `length` squares along +x.
std::vector<Cell> corridor(int length, float size = 100);

}  // namespace navfixtures
