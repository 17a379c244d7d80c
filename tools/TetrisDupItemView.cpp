/*
 * Connects one row of the level list to the panel. Awake looks up the row's controls and binds
 * their events, SetData attaches a level, and the two handlers pass that level's Id to the panel,
 * which they find through TestTetris and its m_Window. Without a panel or a level a click does
 * nothing.
 */
#include "tools/TetrisDupItemView.h"

#include "engine/core/Delegate.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "tools/TestTetris.h"
#include "tools/TetrisEditorPanel.h"

namespace {
const engine::ComponentRegistration<TetrisDupItemView> registration(
    engine::ComponentModule::MainGame, "TetrisDupItemView");

TetrisEditorPanel* panel() {
    TestTetris* model = TestTetris::Intance();
    return model ? model->m_Window.get() : nullptr;
}
}  // namespace

void TetrisDupItemView::Awake() {
    engine::Transform* own = gameObject()->transform();
    if (engine::Transform* del = own->find("BtnDel")) {
        m_BtnDel = del->gameObject()->getComponent<engine::Button>();
    }
    if (engine::Transform* name = own->find("Name")) {
        m_LblName = name->gameObject()->getComponent<engine::Text>();
    }
    m_Toggle = gameObject()->getComponent<engine::Toggle>();
    if (engine::Toggle* toggle = m_Toggle.get()) {
        toggle->onValueChanged().addListener(
            engine::Delegate<void(bool)>::bind(this, &TetrisDupItemView::OnToggleClick));
    }
    if (engine::Button* button = m_BtnDel.get()) {
        button->onClick().addListener(
            engine::Delegate<void()>::bind(this, &TetrisDupItemView::OnBtnDelClick));
    }
}

void TetrisDupItemView::SetData(std::shared_ptr<TetrisDup> dupData) {
    m_DupData = std::move(dupData);
    // Ids count from 0 while the label counts from 1.
    if (m_DupData && m_LblName) m_LblName->setText(std::to_string(m_DupData->Id + 1));
}

void TetrisDupItemView::OnToggleClick(bool) {
    if (TetrisEditorPanel* window = panel(); window && m_DupData) window->ShowDupLv(m_DupData->Id);
}

void TetrisDupItemView::OnBtnDelClick() {
    // The Id is read at the click, since deleting a level renumbers those after it; the row shares
    // the level object with the model and so sees the new number.
    if (TetrisEditorPanel* window = panel(); window && m_DupData) window->DelDupByLv(m_DupData->Id);
}
