/*
 * Builds the test meshes in layers. corridor lists squares in a row, squares cuts each listed
 * square into two triangles, orderedCell fixes the vertex order of each triangle, and indexAndLink
 * numbers and joins the result.
 */
#include "NavMeshFixtures.h"

namespace navfixtures {

Cell orderedCell(engine::Vector2 a, engine::Vector2 b, engine::Vector2 c) {
    // Twice the signed area: (0, 0), (100, 0), (0, 100) gives 10000 and keeps its order, while the
    // last two swapped give -10000 and are swapped back.
    float cross = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    return cross > 0 ? Cell(a, b, c) : Cell(a, c, b);
}

void indexAndLink(std::vector<Cell>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) cells[i].setIndex(static_cast<int>(i));
    for (std::size_t i = 0; i < cells.size(); ++i) {
        for (std::size_t j = i + 1; j < cells.size(); ++j) cells[i].CheckAndLink(cells[j]);
    }
}

std::vector<Cell> squares(const std::vector<std::pair<int, int>>& list, float size,
                          const std::function<engine::Vector2(engine::Vector2)>& warp) {
    std::vector<Cell> cells;
    auto corner = [&](int column, int row) {
        engine::Vector2 p{column * size, row * size};
        return warp ? warp(p) : p;
    };
    for (auto [column, row] : list) {
        engine::Vector2 p00 = corner(column, row), p10 = corner(column + 1, row);
        engine::Vector2 p01 = corner(column, row + 1), p11 = corner(column + 1, row + 1);
        // Both triangles use the diagonal p00 to p11, the side by which they are linked to each
        // other.
        cells.push_back(orderedCell(p00, p10, p11));
        cells.push_back(orderedCell(p00, p11, p01));
    }
    indexAndLink(cells);
    return cells;
}

std::vector<Cell> corridor(int length, float size) {
    std::vector<std::pair<int, int>> list;
    for (int i = 0; i < length; ++i) list.emplace_back(i, 0);
    return squares(list, size);
}

}  // namespace navfixtures
