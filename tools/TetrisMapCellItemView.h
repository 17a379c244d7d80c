#pragma once

#include <any>
#include <memory>
#include <optional>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "tools/MapCell.h"

class TetrisEditorPanel;
namespace engine {
class Image;
class Text;
}  // namespace engine

// One cell of the layout grid on the editor panel; a drag that begins on a covered cell moves
// its piece.
class TetrisMapCellItemView : public engine::Component {
  public:
    std::shared_ptr<MapCell> m_MapCellData;
    engine::Ref<TetrisEditorPanel> window;
    engine::Ref<engine::Image> Icon;
    // The empty look.
    std::optional<engine::Sprite> sp;
    engine::Ref<engine::Text> Name;
    engine::Ref<engine::Text> XY;
    engine::Vector3 offset;

    void SetData(std::shared_ptr<MapCell> cell, TetrisEditorPanel* panel);
    void ShowMapCell();

    void OnBeginDrag(const std::vector<std::any>& arguments);
    void OnDraging(const std::vector<std::any>& arguments);
    void OnEndDrag(const std::vector<std::any>& arguments);

  protected:
    void Awake() override;

  private:
    bool covered() const { return m_MapCellData && m_MapCellData->state == 1; }
};
