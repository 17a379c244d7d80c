/*
 * Paints the pattern of a dragged piece on the Image children of its own object, with the picture
 * the panel holds for the piece's id. It finds the panel through TestTetris and its m_Window.
 */
#include "tools/TetrisDragCellView.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "tools/TestTetris.h"
#include "tools/TetrisEditorPanel.h"
#include "tools/TetrisPattern.h"

namespace {
const engine::ComponentRegistration<TetrisDragCellView> registration(
    engine::ComponentModule::MainGame, "TetrisDragCellView");
}

void TetrisDragCellView::Start() {
    m_CellItemList.clear();
    engine::Transform* own = gameObject()->transform();
    for (std::size_t i = 0; i < own->childCount(); ++i) {
        if (auto* image = own->child(i)->gameObject()->getComponent<engine::Image>()) {
            m_CellItemList.emplace_back(image);
        }
    }
}

void TetrisDragCellView::SetData(std::shared_ptr<TetrisCell> tetrisCell,
                                 std::shared_ptr<MapCell> mapCell) {
    m_TetrisCellData = std::move(tetrisCell);
    m_MapCellData = std::move(mapCell);
    // SetData may come before Start, so the images are collected here when needed. Start empties
    // the list first, so its later run does not list them twice.
    if (m_CellItemList.empty()) Start();
    if (!m_TetrisCellData || !m_TetrisCellData->m_Cfg) return;
    TestTetris* model = TestTetris::Intance();
    TetrisEditorPanel* panel = model ? model->m_Window.get() : nullptr;
    TetrisPattern::show(m_CellItemList, m_TetrisCellData->m_Cfg->tetrisList,
                        panel ? panel->cellImage(m_TetrisCellData->id) : std::nullopt);
}
