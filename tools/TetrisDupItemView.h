#pragma once

#include <memory>

#include "engine/scene/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "tools/ComListItem.h"
#include "tools/TetrisDup.h"

// One level in the editor's level list: its toggle shows it, its button deletes it.
class TetrisDupItemView : public ComListItem {
  public:
    engine::Ref<engine::Text> m_LblName;
    engine::Ref<engine::Toggle> m_Toggle;
    engine::Ref<engine::Button> m_BtnDel;
    std::shared_ptr<TetrisDup> m_DupData;

    void SetData(std::shared_ptr<TetrisDup> dupData);
    void OnToggleClick(bool on);
    void OnBtnDelClick();

  protected:
    void Awake() override;
};
