/*
 * Runs the editor window by passing clicks to the TestTetris model and redrawing what changed.
 * readFields takes the scene's references, build wires buttons, views and the model's link to the
 * panel once, and startSteps loads the levels and draws them. Handlers that edit change the model
 * first and then refresh from it with ShowDupList, ShowMap or ShowCellList, because the model
 * replaces its cells and lists and the views have to be given the new ones. m_CurSelectedLv is the
 * shown level, counted from 0.
 */
#include "tools/TetrisEditorPanel.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/assets/Texture.h"
#include "engine/core/Delegate.h"
#include "engine/core/Log.h"
#include "engine/scene/ComponentFields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "tools/ComList.h"
#include "tools/EditorStore.h"
#include "tools/TestTetris.h"
#include "tools/TetrisCellItemView.h"
#include "tools/TetrisDragCellView.h"
#include "tools/TetrisDupItemView.h"
#include "tools/TetrisFileManager.h"
#include "tools/TetrisMapCellItemView.h"
#include "tools/TetrisSelectItemView.h"
#include "ui/UIEventListener.h"

namespace {
const engine::ComponentRegistration<TetrisEditorPanel> registration(
    engine::ComponentModule::MainGame, "TetrisEditorPanel");

// A whole number, or none (logged) for anything else.
std::optional<int> wholeNumber(const std::string& text, std::string_view field) {
    try {
        return EditorStore::decimal<int>(text, field);
    } catch (const std::invalid_argument& error) {
        engine::Log::warning(error.what());
        return std::nullopt;
    }
}

void hide(const engine::Ref<engine::GameObject>& object) {
    if (object) object->setActive(false);
}

// A piece picture given as a plain coloured image: one pixel of its colour.
engine::Sprite solidSprite(const std::string& name, engine::Color color) {
    const auto byte = [](float v) {
        // Clamping first keeps values outside 0 to 1 from wrapping in the cast to a byte; 0.5
        // becomes 127.5 and rounds to 128.
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    auto texture = std::make_shared<engine::Texture>(1, 1, name);
    texture->setPixel(0, 0, {byte(color.r), byte(color.g), byte(color.b), byte(color.a)});
    engine::Sprite sprite;
    sprite.name = name;
    sprite.width = sprite.height = 1;
    sprite.texture = std::move(texture);
    return sprite;
}

void moveTo(const engine::Ref<engine::GameObject>& object, engine::Vector2 position) {
    if (!object) return;
    if (auto* rect = dynamic_cast<engine::RectTransform*>(object->transform())) {
        rect->setAnchoredPosition(position);
    }
}
}  // namespace

void TetrisEditorPanel::readFields(const engine::ComponentFields& fields) {
    m_TetrisManager = fields.component<TestTetris>("m_TetrisManager");
    TetrisSelectContentBg = fields.object("TetrisSelectContentBg");
    TetrisSelectContentMask = fields.object("TetrisSelectContentMask");
    TetrisSelectContent = fields.object("TetrisSelectContent");
    TetrisSelectItemGo = fields.object("TetrisSelectItemGo");
    TetrisCellContent = fields.object("TetrisCellContent");
    TetrisCellItemGo = fields.object("TetrisCellItemGo");
    TetrisDupContent = fields.object("TetrisDupContent");
    TetrisDupItemGo = fields.object("TetrisDupItemGo");
    MapContent = fields.object("MapContent");
    m_SelectInputField = fields.component<engine::InputField>("m_SelectInputField");
    m_TotalInputField = fields.component<engine::InputField>("m_TotalInputField");
    m_BtnShowSelectContent = fields.component<engine::Button>("m_BtnShowSelectContent");
    m_BtnSelectAll = fields.component<engine::Button>("m_BtnSelectAll");
    m_BtnRandomCell = fields.component<engine::Button>("m_BtnRandomCell");
    m_BtnRandomMap = fields.component<engine::Button>("m_BtnRandomMap");
    m_BtnChangeTotalLv = fields.component<engine::Button>("m_BtnChangeTotalLv");
    m_BtnSave = fields.component<engine::Button>("m_BtnSave");
    CurLv = fields.component<engine::Text>("CurLv");
    CurTotalLv = fields.component<engine::Text>("CurTotalLv");
    Dragview = fields.component<TetrisDragCellView>("Dragview");
    // The position in this list is the number that cellImage looks up, so the order of the objects
    // matters. An image without a sprite is replaced by a one-pixel sprite of its colour.
    m_CellImage.clear();
    for (const auto& object : fields.objects("m_CellImage")) {
        const engine::Image* image = object ? object->getComponent<engine::Image>() : nullptr;
        if (!image) continue;
        m_CellImage.push_back(image->sprite() ? *image->sprite()
                                              : solidSprite(object->name(), image->color()));
    }
}

void TetrisEditorPanel::build() {
    // A second pass would add the button listeners again, and one click would then run its handler
    // twice.
    if (built_) return;
    built_ = true;
    // The level rows, the drag view and the model's distance search reach this panel through
    // m_Window.
    if (TestTetris* model = m_TetrisManager.get()) model->m_Window = this;
    hide(TetrisSelectItemGo);
    hide(TetrisCellItemGo);
    if (Dragview) Dragview->gameObject()->setActive(false);
    SetSelectList();
    if (TetrisSelectContentMask) {
        UIEventListener::Get(TetrisSelectContentMask.get())->onClick =
            [self = engine::Ref(this)](const auto&) {
                if (self) self->OnBtnCloseSelectContentClick();
            };
    }
    const std::pair<engine::Ref<engine::Button>*, void (TetrisEditorPanel::*)()> buttons[] = {
        {&m_BtnShowSelectContent, &TetrisEditorPanel::OnBtnShowSelectContentClick},
        {&m_BtnSelectAll, &TetrisEditorPanel::OnBtnSelectAllClick},
        {&m_BtnRandomCell, &TetrisEditorPanel::OnBtnRandomCellClick},
        {&m_BtnRandomMap, &TetrisEditorPanel::OnBtnRandomMapClick},
        {&m_BtnChangeTotalLv, &TetrisEditorPanel::OnBtnChangeTotalLvClick},
        {&m_BtnSave, &TetrisEditorPanel::OnBtnSaveClick}};
    for (const auto& [button, handler] : buttons) {
        if (*button)
            (*button)->onClick().addListener(engine::Delegate<void()>::bind(this, handler));
    }
    m_MapCellItemViewList.clear();
    if (engine::GameObject* map = MapContent.get()) {
        engine::Transform* grid = map->transform();
        for (std::size_t i = 0; i < grid->childCount(); ++i) {
            engine::GameObject* child = grid->child(i)->gameObject();
            // The position among the MapItem children with a view becomes the grid index, so they
            // must stand row by row, 15 to a row. The 19th gets index 18 and shows x 3, y 1.
            if (child->name().find("MapItem") == std::string::npos) continue;
            if (auto* view = child->getComponent<TetrisMapCellItemView>()) {
                m_MapCellItemViewList.emplace_back(view);
            }
        }
    }
    TetrisDupComList = ComList::Init(TetrisDupContent.get(), TetrisDupItemGo.get());
    m_CurSelectedLv = 0;
}

void TetrisEditorPanel::Start() {
    build();
    startRoutine(startSteps());
}

engine::Routine TetrisEditorPanel::startSteps() {
    // The levels must be loaded before ShowDupList counts them. The toggles are set before
    // RefreshSelectedCellList, which copies their state into the list RandomCell draws from.
    LoadFileCfg();
    co_await engine::nextFrame();
    ShowDupList();
    OnBtnSelectAllClick();
    RefreshSelectedCellList();
    ShowMap();
}

int TetrisEditorPanel::levelCount() const {
    const TestTetris* model = m_TetrisManager.get();
    return model ? static_cast<int>(model->m_TetrisDupList.size()) : 0;
}

std::optional<engine::Sprite> TetrisEditorPanel::cellImage(int id) const {
    if (id < 0 || id >= static_cast<int>(m_CellImage.size())) return std::nullopt;
    return m_CellImage[static_cast<std::size_t>(id)];
}

void TetrisEditorPanel::SetSelectList() {
    // Old entries go first, so a repeated call does not double the list. The template was switched
    // off by build, hence each clone is switched on.
    RemoveAllSelectItemViewList();
    TestTetris* model = m_TetrisManager.get();
    engine::GameObject* item = TetrisSelectItemGo.get();
    engine::GameObject* content = TetrisSelectContent.get();
    if (!model || !item || !content) return;
    for (const auto& cfg : model->tetrisList) {
        engine::GameObject* clone = engine::GameObject::instantiate(*item, content->transform());
        clone->setActive(true);
        auto* view = clone->getComponent<TetrisSelectItemView>();
        if (!view) continue;
        view->SetData(cfg, this);
        m_SelectItemViewList.emplace_back(view);
    }
}

void TetrisEditorPanel::LoadFileCfg() {
    if (TestTetris* model = m_TetrisManager.get()) model->LoadFileCfg();
}

void TetrisEditorPanel::ShowDupList() {
    TestTetris* model = m_TetrisManager.get();
    ComList* list = TetrisDupComList.get();
    if (!model || !list) return;
    const auto items = list->ShowList<TetrisDupItemView>(levelCount());
    for (std::size_t k = 0; k < items.size(); ++k) items[k]->SetData(model->m_TetrisDupList[k]);
    // The selection follows a shortened list: with level 5 selected and 4 levels left it becomes
    // 3, and with none left -1, which ends the method here.
    m_CurSelectedLv = std::min(m_CurSelectedLv, levelCount() - 1);
    if (items.empty() || m_CurSelectedLv < 0) return;
    // The pair is read before the loop starts. Switching on toggle 0 can run ShowDupLv(0) and set
    // m_CurSelectedLv to 0, yet the second round still uses the level that was selected.
    for (int k : {0, m_CurSelectedLv}) {
        if (engine::Toggle* toggle = items[static_cast<std::size_t>(k)]->m_Toggle.get()) {
            toggle->setIsOn(true);
        }
    }
}

void TetrisEditorPanel::ShowDupLv(int lv) {
    TestTetris* model = m_TetrisManager.get();
    if (!model || lv < 0 || lv >= levelCount()) return;
    m_CurSelectedLv = lv;
    // SetCurDup swaps the pieces and the grid cells, so the drawing comes after it; drawn earlier,
    // the window would show the previous level.
    model->SetCurDup(lv);
    ShowMap();
    ShowCellList();
    ShowLvText(lv);
}

void TetrisEditorPanel::DelDupByLv(int lv) {
    TestTetris* model = m_TetrisManager.get();
    if (!model) return;
    model->DelDupByIndex(lv);
    ShowDupList();
    if (levelCount() == 0) {
        // Without levels the model holds an empty grid and no pieces; drawing them clears the
        // window, and -1 makes the level text 0.
        ShowMap();
        ShowCellList();
        ShowLvText(-1);
        return;
    }
    // With three levels, deleting level 2 leaves two, so level 1 is shown; deleting level 0 shows
    // the one that moved into its place.
    ShowDupLv(lv < levelCount() ? lv : levelCount() - 1);
}

void TetrisEditorPanel::ShowCellList() {
    RemoveAllCellViewList();
    TestTetris* model = m_TetrisManager.get();
    engine::GameObject* item = TetrisCellItemGo.get();
    engine::GameObject* content = TetrisCellContent.get();
    if (!model || !item || !content) return;
    for (std::size_t i = 0; i < model->TetrisCellList.size(); ++i) {
        engine::GameObject* clone = engine::GameObject::instantiate(*item, content->transform());
        auto* view = clone->getComponent<TetrisCellItemView>();
        if (!view) continue;
        // The list position stands for the piece id when the picture is chosen. RandomCell numbers
        // pieces this way, so the drag view, which asks by id, shows the same picture.
        view->SetData(*model->TetrisCellList[i], cellImage(static_cast<int>(i)),
                      static_cast<int>(i));
        m_CellItemViewList.emplace_back(view);
        clone->setActive(true);
    }
}

// Needed after a reset of the grid, since the views would otherwise keep cells that the model has
// replaced. Cells without a view are passed over.
void TetrisEditorPanel::ShowMap() {
    TestTetris* model = m_TetrisManager.get();
    if (!model) return;
    for (int y = 0; y < TestTetris::mapY; ++y) {
        for (int x = 0; x < TestTetris::mapX; ++x) {
            if (TetrisMapCellItemView* view = GetMapCellItemViewByIndex(y * TestTetris::mapX + x)) {
                view->SetData(model->TetrisMap[y][x], this);
            }
        }
    }
}

void TetrisEditorPanel::RefreshSelectedCellList() {
    TestTetris* model = m_TetrisManager.get();
    if (!model) return;
    // Rebuilt from the toggles that are on; if none is on, RandomCell makes no pieces.
    model->SelectedCellList.clear();
    for (const auto& view : m_SelectItemViewList) {
        if (view && view->m_Toogle && view->m_Toogle->isOn()) {
            model->SelectedCellList.push_back(view->m_Cfg);
        }
    }
}

void TetrisEditorPanel::ShowLvText(int lv) {
    if (CurLv) CurLv->setText(std::to_string(lv + 1));
    if (CurTotalLv) CurTotalLv->setText(std::to_string(levelCount()));
}

TetrisMapCellItemView* TetrisEditorPanel::GetMapCellItemViewByIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(m_MapCellItemViewList.size())) return nullptr;
    return m_MapCellItemViewList[static_cast<std::size_t>(index)].get();
}

void TetrisEditorPanel::RemoveAllSelectItemViewList() {
    // The game objects are destroyed too, as clearing just the list would leave the old entries in
    // the window.
    for (auto it = m_SelectItemViewList.rbegin(); it != m_SelectItemViewList.rend(); ++it) {
        if (*it) engine::Object::destroy((*it)->gameObject());
    }
    m_SelectItemViewList.clear();
}

void TetrisEditorPanel::RemoveAllCellViewList() {
    for (auto it = m_CellItemViewList.rbegin(); it != m_CellItemViewList.rend(); ++it) {
        if (*it) engine::Object::destroy((*it)->gameObject());
    }
    m_CellItemViewList.clear();
}

void TetrisEditorPanel::OnBtnShowSelectContentClick() {
    moveTo(TetrisSelectContentBg, {0, 0});
}

void TetrisEditorPanel::OnBtnCloseSelectContentClick() {
    // The list is moved far to the side instead of being switched off; OnBtnShowSelectContentClick
    // brings it back to 0, 0.
    moveTo(TetrisSelectContentBg, {10000, 0});
}

void TetrisEditorPanel::OnBtnSelectAllClick() {
    for (const auto& view : m_SelectItemViewList) {
        // m_IsAll is the value this click sets. It is flipped afterwards, so clicks alternate
        // between selecting all and none.
        if (view && view->m_Toogle) view->m_Toogle->setIsOn(m_IsAll);
    }
    m_IsAll = !m_IsAll;
}

void TetrisEditorPanel::OnBtnRandomCellClick() {
    TestTetris* model = m_TetrisManager.get();
    engine::InputField* field = m_SelectInputField.get();
    if (!model || !field) return;
    // An empty field counts as 0, which clears the pieces. New pieces are not yet saved in the
    // level, so choosing another level before OnBtnRandomMapClick drops them.
    if (field->text().empty()) field->setText("0");
    const std::optional<int> count = wholeNumber(field->text(), "random pieces");
    if (!count) return;
    model->RandomCell(*count);
    ShowCellList();
}

void TetrisEditorPanel::OnBtnRandomMapClick() {
    TestTetris* model = m_TetrisManager.get();
    if (!model) return;
    // The order matters: RandomMap2 puts its first piece down unchecked and needs an empty grid,
    // and saving before the placement would store a level without covered cells.
    model->ResetTetrisMap();
    model->RandomMap2();
    model->SaveMapListToDup();
    model->SaveCellListToDup();
    ShowMap();
}

void TetrisEditorPanel::OnBtnChangeTotalLvClick() {
    TestTetris* model = m_TetrisManager.get();
    engine::InputField* field = m_TotalInputField.get();
    if (!model || !field) return;
    const std::optional<int> count = wholeNumber(field->text(), "levels");
    if (!count) return;
    model->SetTotalLv(*count);
    // ShowDupList brings m_CurSelectedLv into the new range before that level is shown: cutting 6
    // levels to 4 with level 5 selected shows level 3.
    ShowDupList();
    ShowDupLv(m_CurSelectedLv);
}

void TetrisEditorPanel::OnBtnSaveClick() {
    // The server copy is written only after the client save has reported success.
    if (TetrisFileManager::SaveToClient()) TetrisFileManager::SaveToServer();
}
