/*
 * Declares a row that keeps its own copy of a piece's kind data, so it need not hold on to the
 * piece.
 */
#pragma once

#include <optional>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Image.h"
#include "tools/TetrisCell.h"

// One piece in the editor's piece list, its pattern shown in the piece's colour.
class TetrisCellItemView : public engine::Component {
  public:
    engine::Ref<engine::GameObject> ListGo;
    std::vector<engine::Ref<engine::Image>> m_TetrisCellList;
    TetrisType tetrisType = TetrisType::t1;
    engine::Vector3 a;
    engine::Vector3 b;
    engine::Vector3 c;
    std::vector<int> tetrisList;
    std::optional<engine::Sprite> m_Icon;
    // Position in the model's TetrisCellList, as the panel's ShowCellList passes it.
    int m_Index = 0;

    void SetData(const TetrisCell& data, std::optional<engine::Sprite> image, int index);

  protected:
    void Awake() override;
};
