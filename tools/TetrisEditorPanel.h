#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"

class ComList;
class TestTetris;
class TetrisCellItemView;
class TetrisDragCellView;
class TetrisMapCellItemView;
class TetrisSelectItemView;
namespace engine {
class Button;
class GameObject;
class InputField;
class Text;
}  // namespace engine

// The dungeon layout editor's screen: levels, the kind picker, the pieces and the 15 x 6 grid.
// Every action goes to the layout model and the file manager; the panel only shows them.
class TetrisEditorPanel : public engine::Component {
  public:
    engine::Ref<TestTetris> m_TetrisManager;
    bool m_IsAll = true;
    engine::Ref<engine::GameObject> TetrisSelectContentBg;
    engine::Ref<engine::GameObject> TetrisSelectContentMask;
    engine::Ref<engine::GameObject> TetrisSelectContent;
    engine::Ref<engine::GameObject> TetrisSelectItemGo;
    engine::Ref<engine::GameObject> TetrisCellContent;
    engine::Ref<engine::GameObject> TetrisCellItemGo;
    engine::Ref<engine::GameObject> TetrisDupContent;
    engine::Ref<engine::GameObject> TetrisDupItemGo;
    engine::Ref<ComList> TetrisDupComList;
    engine::Ref<engine::GameObject> MapContent;
    engine::Ref<engine::InputField> m_SelectInputField;
    engine::Ref<engine::InputField> m_TotalInputField;
    engine::Ref<engine::Button> m_BtnShowSelectContent;
    engine::Ref<engine::Button> m_BtnSelectAll;
    engine::Ref<engine::Button> m_BtnRandomCell;
    engine::Ref<engine::Button> m_BtnRandomMap;
    engine::Ref<engine::Button> m_BtnChangeTotalLv;
    engine::Ref<engine::Button> m_BtnSave;
    engine::Ref<engine::Text> CurLv;
    engine::Ref<engine::Text> CurTotalLv;
    engine::Ref<TetrisDragCellView> Dragview;
    // One picture per piece number.
    std::vector<engine::Sprite> m_CellImage;
    int m_CurSelectedLv = 0;
    std::vector<engine::Ref<TetrisSelectItemView>> m_SelectItemViewList;
    std::vector<engine::Ref<TetrisCellItemView>> m_CellItemViewList;
    std::vector<engine::Ref<TetrisMapCellItemView>> m_MapCellItemViewList;

    void readFields(const engine::ComponentFields& fields) override;

    void SetSelectList();
    void LoadFileCfg();
    void ShowDupList();
    void ShowDupLv(int lv);
    void DelDupByLv(int lv);
    void ShowCellList();
    void ShowMap();
    void RefreshSelectedCellList();
    void ShowLvText(int lv);
    TetrisMapCellItemView* GetMapCellItemViewByIndex(int index) const;
    const std::vector<engine::Ref<TetrisMapCellItemView>>& GetMapCellItemViewList() const {
        return m_MapCellItemViewList;
    }
    void RemoveAllSelectItemViewList();
    void RemoveAllCellViewList();

    void OnBtnShowSelectContentClick();
    void OnBtnCloseSelectContentClick();
    void OnBtnSelectAllClick();
    void OnBtnRandomCellClick();
    void OnBtnRandomMapClick();
    void OnBtnChangeTotalLvClick();
    void OnBtnSaveClick();

    // The picture of that piece number, none past the configured pictures.
    std::optional<engine::Sprite> cellImage(int id) const;

  protected:
    void Start() override;

  private:
    // Builds the panel once its fields are in: templates hidden, kinds listed, buttons bound,
    // the grid views collected.
    void build();
    engine::Routine startSteps();
    int levelCount() const;

    bool built_ = false;
};
