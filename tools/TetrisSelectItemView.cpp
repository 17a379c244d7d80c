/*
 * Flattens a piece kind's three rows into one pattern, shows it through TetrisPattern and passes
 * toggle changes on to the panel. Awake must have collected the images before SetData can show
 * anything.
 */
#include "tools/TetrisSelectItemView.h"

#include "engine/core/Delegate.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "tools/TetrisEditorPanel.h"
#include "tools/TetrisPattern.h"

namespace {
const engine::ComponentRegistration<TetrisSelectItemView> registration(
    engine::ComponentModule::MainGame, "TetrisSelectItemView");
}

void TetrisSelectItemView::Awake() {
    m_Toogle = gameObject()->getComponent<engine::Toggle>();
    m_TetrisCellList = TetrisPattern::cellsOf(gameObject());
    if (engine::Toggle* toggle = m_Toogle.get()) {
        toggle->onValueChanged().addListener(
            engine::Delegate<void(bool)>::bind(this, &TetrisSelectItemView::OnToggleClick));
    }
}

void TetrisSelectItemView::SetData(std::shared_ptr<CellCfg> data, TetrisEditorPanel* panel) {
    m_Cfg = std::move(data);
    window = panel;
    if (!m_Cfg) return;
    tetrisType = m_Cfg->tetrisType;
    a = m_Cfg->a;
    b = m_Cfg->b;
    c = m_Cfg->c;
    // Cleared first so that a repeated call does not append. Rows (1,0,0), (1,1,1), (0,0,0) become
    // 1,0,0,1,1,1,0,0,0.
    tetrisList.clear();
    for (const engine::Vector3* row : {&a, &b, &c}) {
        for (float value : {row->x, row->y, row->z}) tetrisList.push_back(static_cast<int>(value));
    }
    ShowTetris();
}

void TetrisSelectItemView::ShowTetris() {
    TetrisPattern::show(m_TetrisCellList, tetrisList);
}

// The new value is ignored; the panel is only asked to refresh, and before SetData there is none
// to ask.
void TetrisSelectItemView::OnToggleClick(bool) {
    if (TetrisEditorPanel* panel = window.get()) panel->RefreshSelectedCellList();
}
