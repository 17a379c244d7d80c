/*
 * Declares a view that shares ownership of the dragged piece and a grid cell with whoever sets
 * them.
 */
#pragma once

#include <memory>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Image.h"
#include "tools/MapCell.h"
#include "tools/TetrisCell.h"

// The picture of the dragged piece that follows the pointer.
class TetrisDragCellView : public engine::Component {
  public:
    std::shared_ptr<TetrisCell> m_TetrisCellData;
    std::shared_ptr<MapCell> m_MapCellData;
    // The direct children's images in child order, collected by Start.
    std::vector<engine::Ref<engine::Image>> m_CellItemList;

    void SetData(std::shared_ptr<TetrisCell> tetrisCell, std::shared_ptr<MapCell> mapCell);
    void RestPos() {}

  protected:
    void Start() override;
};
