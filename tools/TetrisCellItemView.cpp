/*
 * Awake collects the images of a piece's row, and SetData paints the piece's pattern on them with
 * the given picture.
 */
#include "tools/TetrisCellItemView.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "tools/TetrisPattern.h"

namespace {
const engine::ComponentRegistration<TetrisCellItemView> registration(
    engine::ComponentModule::MainGame, "TetrisCellItemView");
}

void TetrisCellItemView::Awake() {
    engine::Transform* list = gameObject()->transform()->find("List");
    if (list) ListGo = list->gameObject();
    m_TetrisCellList = TetrisPattern::cellsOf(gameObject());
}

void TetrisCellItemView::SetData(const TetrisCell& data, std::optional<engine::Sprite> image,
                                 int index) {
    m_Icon = std::move(image);
    m_Index = index;
    // Picture and index are already stored here. A kind without configuration has no pattern to
    // paint, so the other fields and the images stay as they were.
    if (!data.m_Cfg) return;
    tetrisType = data.m_Cfg->tetrisType;
    a = data.m_Cfg->a;
    b = data.m_Cfg->b;
    c = data.m_Cfg->c;
    tetrisList = data.m_Cfg->tetrisList;
    TetrisPattern::show(m_TetrisCellList, tetrisList, m_Icon);
}
