/*
 * Turns a piece kind into the list of slots it covers, which the placement code then shifts over
 * the grid.
 */
#include "tools/TetrisCell.h"

void TetrisCell::Init(std::int32_t cellId, std::shared_ptr<const CellCfg> cfg) {
    id = cellId;
    m_Cfg = std::move(cfg);
    InitCellItem();
}

void TetrisCell::InitCellItem() {
    m_ItemList.clear();
    if (!m_Cfg) return;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            // The slot index counts row by row: x 1, y 2 gives 2 * 3 + 1 = 7. Blank slots make no
            // item.
            if (m_Cfg->cellMap[y][x] == 1) m_ItemList.push_back({x, y, y * 3 + x, nullptr, 0});
        }
    }
}

void TetrisCell::SetFirstMapCell(std::int32_t x, std::int32_t y, std::int32_t index) {
    m_CurFirstItemInMap = {static_cast<float>(x), static_cast<float>(y)};
    m_CurFirstItemInMapIndex = index;
}

std::string TetrisCell::typeName() const {
    return m_Cfg ? std::string(tetrisTypeName(m_Cfg->tetrisType)) : kindName;
}
