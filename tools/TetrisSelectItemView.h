/*
 * Declares a picker entry that keeps its kind's configuration, a flattened copy of the pattern and
 * a link to the panel it reports to.
 */
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "tools/CellCfg.h"

class TetrisEditorPanel;

// One piece kind in the editor's picker; its toggle says whether random pieces may take it.
class TetrisSelectItemView : public engine::Component {
  public:
    engine::Ref<engine::Toggle> m_Toogle;
    std::vector<engine::Ref<engine::Image>> m_TetrisCellList;
    TetrisType tetrisType = TetrisType::t1;
    engine::Vector3 a;
    engine::Vector3 b;
    engine::Vector3 c;
    // Nine values, a then b then c, each in x, y, z order; rebuilt by SetData, so later changes to
    // the rows alone do not show.
    std::vector<int> tetrisList;
    std::shared_ptr<CellCfg> m_Cfg;
    engine::Ref<TetrisEditorPanel> window;

    void SetData(std::shared_ptr<CellCfg> data, TetrisEditorPanel* panel);
    void ShowTetris();
    void OnToggleClick(bool on);

  protected:
    void Awake() override;
};
