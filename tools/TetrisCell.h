#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Vector2.h"
#include "tools/CellCfg.h"
#include "tools/MapCell.h"

// One piece of a dungeon level: its kind, its number in the level and where its pattern's
// top-left slot lies on the grid.
class TetrisCell {
  public:
    struct CellItem {
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t index = 0;
        // The grid cell covered since the piece was last put down.
        std::shared_ptr<MapCell> CurMapCell;
        // The covered grid index as read from the editor file.
        std::int32_t MapIndex = 0;
    };

    std::shared_ptr<const CellCfg> m_Cfg;
    // The kind as read from a file, kept for a kind without configuration.
    std::string kindName;
    std::int32_t id = 0;
    engine::Vector2 m_CurFirstItemInMap;
    std::int32_t m_CurFirstItemInMapIndex = 0;
    std::vector<CellItem> m_ItemList;

    void Init(std::int32_t cellId, std::shared_ptr<const CellCfg> cfg);
    void InitCellItem();
    void SetFirstMapCell(std::int32_t x, std::int32_t y, std::int32_t index);
    // The kind's name from its configuration, else the name read.
    std::string typeName() const;
};
