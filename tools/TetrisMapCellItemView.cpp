/*
 * Shows one grid cell and lets a drag on it move the whole piece that covers it. Awake finds the
 * child widgets and hooks the drag events, and SetData then binds the cell and the panel. A drag
 * runs through OnBeginDrag, OnDraging and OnEndDrag, which share the panel's single Dragview and
 * the offset stored at the start. The drop itself is left to the model, after which the panel
 * redraws the map.
 */
#include "tools/TetrisMapCellItemView.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Text.h"
#include "tools/TestTetris.h"
#include "tools/TetrisDragCellView.h"
#include "tools/TetrisEditorPanel.h"
#include "ui/UIEventListener.h"

namespace {
const engine::ComponentRegistration<TetrisMapCellItemView> registration(
    engine::ComponentModule::MainGame, "TetrisMapCellItemView");

template <typename T>
T* childComponent(engine::GameObject* object, std::string_view name) {
    engine::Transform* child = object->transform()->find(name);
    return child ? child->gameObject()->getComponent<T>() : nullptr;
}

// The pointer form of any_cast gives null on a type mismatch instead of throwing, so missing,
// foreign or null event data yields the zero vector. The stored type must be exactly
// PointerEventData*.
engine::Vector3 pointerOf(const std::vector<std::any>& arguments) {
    if (arguments.empty()) return {};
    auto* const* data = std::any_cast<engine::PointerEventData*>(&arguments[0]);
    if (!data || !*data) return {};
    return {(*data)->position.x, (*data)->position.y, 0};
}
}  // namespace

void TetrisMapCellItemView::Awake() {
    Icon = childComponent<engine::Image>(gameObject(), "Icon");
    Name = childComponent<engine::Text>(gameObject(), "Index");
    XY = childComponent<engine::Text>(gameObject(), "XY");
    // Keeps the icon's initial sprite as the empty look; it has to be taken before ShowMapCell
    // puts a piece picture there.
    if (Icon) sp = Icon->sprite();
    UIEventListener* listener = UIEventListener::Get(gameObject());
    const engine::Ref<TetrisMapCellItemView> self(this);
    listener->onBeginDrag = [self](const auto& arguments) {
        if (self) self->OnBeginDrag(arguments);
    };
    listener->onDrag = [self](const auto& arguments) {
        if (self) self->OnDraging(arguments);
    };
    listener->onEndDrag = [self](const auto& arguments) {
        if (self) self->OnEndDrag(arguments);
    };
}

// The icon is refreshed before the null check, so a null cell shows the empty look, while the two
// texts keep their former content.
void TetrisMapCellItemView::SetData(std::shared_ptr<MapCell> cell, TetrisEditorPanel* panel) {
    m_MapCellData = std::move(cell);
    window = panel;
    ShowMapCell();
    if (!m_MapCellData) return;
    if (Name) Name->setText(std::to_string(m_MapCellData->index));
    if (XY) XY->setText(std::to_string(m_MapCellData->x) + "," + std::to_string(m_MapCellData->y));
}

void TetrisMapCellItemView::ShowMapCell() {
    engine::Image* icon = Icon.get();
    if (!icon) return;
    const TetrisEditorPanel* panel = window.get();
    icon->setSprite(covered() && panel ? panel->cellImage(m_MapCellData->CellId) : sp);
}

void TetrisMapCellItemView::OnBeginDrag(const std::vector<std::any>& arguments) {
    TestTetris* model = TestTetris::Intance();
    TetrisEditorPanel* panel = window.get();
    if (!covered() || !model || !panel) return;
    const auto piece = model->GetTerisCellById(m_MapCellData->CellId);
    if (!piece) return;
    // The piece is anchored at its first cell, whichever of its cells was grabbed.
    const auto first =
        model->GetTetrisMapCellByXY(static_cast<std::int32_t>(piece->m_CurFirstItemInMap.x),
                                    static_cast<std::int32_t>(piece->m_CurFirstItemInMap.y));
    TetrisDragCellView* drag = panel->Dragview.get();
    if (!drag || !first) return;
    drag->SetData(piece, first);
    drag->gameObject()->setActive(true);
    TetrisMapCellItemView* firstView = panel->GetMapCellItemViewByIndex(first->index);
    const engine::Vector3 at =
        firstView ? firstView->gameObject()->transform()->position() : engine::Vector3{};
    drag->gameObject()->transform()->setPosition(at);
    // Keeps the grabbed point under the pointer. With the first cell at (100, 200) and the pointer
    // at (130, 190) the offset is (-30, 10), so moving the pointer to (230, 190) puts the view at
    // (200, 200).
    offset = at - pointerOf(arguments);
}

void TetrisMapCellItemView::OnDraging(const std::vector<std::any>& arguments) {
    TetrisEditorPanel* panel = window.get();
    TetrisDragCellView* drag = panel ? panel->Dragview.get() : nullptr;
    if (!drag) return;
    drag->gameObject()->transform()->setPosition(pointerOf(arguments) + offset);
}

void TetrisMapCellItemView::OnEndDrag(const std::vector<std::any>&) {
    TestTetris* model = TestTetris::Intance();
    TetrisEditorPanel* panel = window.get();
    TetrisDragCellView* drag = panel ? panel->Dragview.get() : nullptr;
    // A drag that began on an empty cell ends here, so nothing is dropped for it.
    if (!covered() || !model || !drag) return;
    drag->gameObject()->setActive(false);
    // The drop changes the model first, then the grid is stored in the level, and the redraw comes
    // last so that it shows the result.
    model->DropPos(drag->gameObject()->transform()->position(),
                   model->GetTerisCellById(m_MapCellData->CellId));
    model->SaveMapListToDup();
    panel->ShowMap();
}
