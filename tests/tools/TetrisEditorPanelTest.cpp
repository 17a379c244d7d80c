/*
 * Drives the editor panel through its button handlers, input fields and drag callbacks, and checks
 * both the texts it shows and the model behind it. SetUp wires the panel and its templates first
 * and then runs frames, which fill the panel's lists. The working grid and pieces live in the
 * model, while the current level holds what was last saved into it, so several tests look at both.
 */
#include "tools/TetrisEditorPanel.h"

#include "TetrisFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "tools/ComList.h"
#include "tools/TetrisCellItemView.h"
#include "tools/TetrisDragCellView.h"
#include "tools/TetrisDupItemView.h"
#include "tools/TetrisFileManager.h"
#include "tools/TetrisMapCellItemView.h"
#include "tools/TetrisSelectItemView.h"

namespace {

// The editor's screen built in code: templates with their named children, 90 grid views 50
// units apart, and one picture per piece number.
class TetrisEditorPanelTest : public TetrisTest {
  protected:
    void SetUp() override {
        TetrisTest::SetUp();
        std::filesystem::create_directories(data_.path() /
                                            "Assets/GameAssets/Lua/public/client/config");
        panel = object("panel")->addComponent<TetrisEditorPanel>();
        panel->m_TetrisManager = model;
        panel->TetrisSelectContentBg = object("pickerBg");
        panel->TetrisSelectContent = object("picker");
        panel->TetrisSelectItemGo = patternItem("SelectItem", true);
        panel->TetrisSelectItemGo->addComponent<TetrisSelectItemView>();
        panel->TetrisCellContent = object("pieces");
        panel->TetrisCellItemGo = patternItem("CellItem", false);
        panel->TetrisCellItemGo->addComponent<TetrisCellItemView>();
        panel->TetrisDupContent = object("levels");
        panel->TetrisDupItemGo = levelItem();
        panel->MapContent = grid();
        panel->m_SelectInputField = object("count")->addComponent<engine::InputField>();
        panel->m_TotalInputField = object("total")->addComponent<engine::InputField>();
        panel->CurLv = object("curLv")->addComponent<engine::Text>();
        panel->CurTotalLv = object("totalLv")->addComponent<engine::Text>();
        auto* drag = patternItem("drag", false);
        panel->Dragview = drag->addComponent<TetrisDragCellView>();
        // Pictures are picked by piece id, so piece 2 shows "piece2". Thirty are enough for every
        // piece these tests make.
        for (int i = 0; i < 30; ++i) panel->m_CellImage.push_back({"piece" + std::to_string(i)});
        // The frames run only after every field above is set, because the panel builds its item
        // and grid view lists from them.
        frames(3);
    }

    static engine::GameObject* object(const std::string& name,
                                      engine::GameObject* parent = nullptr) {
        auto* made = engine::GameObject::create(name);
        if (parent) made->transform()->setParent(parent->transform(), false);
        return made;
    }
    // Nine images stand for the 3 by 3 pattern, one per cell in row order. The toggle is added
    // only for the picker item, whose tick the tests read.
    static engine::GameObject* patternItem(const std::string& name, bool toggle) {
        auto* item = object(name);
        if (toggle) item->addComponent<engine::Toggle>();
        auto* list = object("List", item);
        for (int k = 0; k < 9; ++k)
            object("c" + std::to_string(k), list)->addComponent<engine::Image>();
        return item;
    }
    static engine::GameObject* levelItem() {
        auto* item = object("DupItem");
        item->addComponent<engine::Toggle>();
        object("BtnDel", item)->addComponent<engine::Button>();
        object("Name", item)->addComponent<engine::Text>();
        item->addComponent<TetrisDupItemView>();
        return item;
    }
    static engine::GameObject* grid() {
        auto* content = object("map");
        // Cells are made in flat index order, row by row. Index 33 is column 3, row 2, at (150,
        // -100); y is negative because rows run downwards. The division and remainder are done on
        // integers before the cast, so each cell lands on a whole multiple of 50.
        for (int index = 0; index < 90; ++index) {
            auto* cell = object("MapItem" + std::to_string(index), content);
            cell->transform()->setPosition(
                {static_cast<float>(index % 15 * 50), static_cast<float>(-(index / 15) * 50), 0});
            auto* icon = object("Icon", cell)->addComponent<engine::Image>();
            icon->setSprite(engine::Sprite{"empty"});
            object("Index", cell)->addComponent<engine::Text>();
            object("XY", cell)->addComponent<engine::Text>();
            cell->addComponent<TetrisMapCellItemView>();
        }
        // A child without a cell view: the panel must still end up with exactly 90 views.
        object("Label", content);
        return content;
    }
    TetrisMapCellItemView* view(int x, int y) const {
        return panel->GetMapCellItemViewByIndex(y * 15 + x);
    }
    std::vector<bool> ticks() const {
        std::vector<bool> on;
        for (const auto& item : panel->m_SelectItemViewList) on.push_back(item->m_Toogle->isOn());
        return on;
    }
    // A drag from the grid cell (x, y) let go at the screen point.
    void drag(int x, int y, engine::Vector2 to) {
        engine::PointerEventData start;
        start.position = {static_cast<float>(x * 50), static_cast<float>(-y * 50)};
        engine::PointerEventData end;
        end.position = to;
        // The handlers are called directly in the order of a real drag. The first event carries
        // the position of the picked cell, the other two the point where the piece is let go.
        view(x, y)->OnBeginDrag({&start});
        view(x, y)->OnDraging({&end});
        view(x, y)->OnEndDrag({&end});
    }
    void layOut(std::initializer_list<std::tuple<TetrisType, int, int>> pieces) {
        for (const auto& [kind, x, y] : pieces) placed(kind, x, y);
        // Both saves come before ShowMap, so the level, the working grid and the views agree when
        // a test starts to drag.
        model->SaveMapListToDup();
        model->SaveCellListToDup();
        panel->ShowMap();
    }

    TetrisEditorPanel* panel = nullptr;
};

TEST_F(TetrisEditorPanelTest, StartsOnTheFirstLevelWithEveryKindTicked) {
    EXPECT_EQ(panel->m_SelectItemViewList.size(), model->tetrisList.size());
    EXPECT_EQ(panel->m_MapCellItemViewList.size(), 90u);
    EXPECT_EQ(model->SelectedCellList.size(), model->tetrisList.size());
    // False although everything is ticked: the flag tells what the next click on the select-all
    // button does, and that click clears the ticks.
    EXPECT_FALSE(panel->m_IsAll);
    EXPECT_EQ(panel->CurLv->text(), "1");
    EXPECT_EQ(view(3, 2)->XY->text(), "3,2");
    // The name is the flat index, 2 * 15 + 3 = 33.
    EXPECT_EQ(view(3, 2)->Name->text(), "33");
    EXPECT_FALSE(panel->Dragview->gameObject()->activeSelf());

    panel->OnBtnSelectAllClick();
    EXPECT_EQ(ticks(), std::vector<bool>(model->tetrisList.size(), false));
    EXPECT_TRUE(model->SelectedCellList.empty());
    panel->OnBtnSelectAllClick();
    EXPECT_EQ(ticks(), std::vector<bool>(model->tetrisList.size(), true));
}

TEST_F(TetrisEditorPanelTest, RandomPiecesThenARandomLayoutReachTheLevel) {
    panel->m_SelectInputField->setText("4");
    // New pieces go only to the working list and its views. The level changes when a layout is
    // made, which saves pieces and covered cells together.
    panel->OnBtnRandomCellClick();
    EXPECT_EQ(panel->m_CellItemViewList.size(), 4u);
    EXPECT_TRUE(model->m_CurDup->TetrisCellList.empty()) << "the level keeps its old pieces";
    panel->OnBtnRandomMapClick();
    EXPECT_EQ(model->m_CurDup->TetrisCellList.size(), 4u);
    EXPECT_FALSE(model->m_CurDup->TetrisMapList.empty());
    // The layout is random, so the picture is checked on whichever covered cell the level lists
    // first.
    const auto& covered = model->m_CurDup->TetrisMapList.front();
    EXPECT_EQ(view(covered->x, covered->y)->Icon->sprite()->name,
              "piece" + std::to_string(covered->CellId));
}

TEST_F(TetrisEditorPanelTest, InputFieldsThatAreNotNumbersDoNothing) {
    // An empty field counts as zero, and the zero is written back into the field.
    panel->m_SelectInputField->setText("");
    panel->OnBtnRandomCellClick();
    EXPECT_EQ(panel->m_SelectInputField->text(), "0");
    panel->m_SelectInputField->setText("three");
    panel->OnBtnRandomCellClick();
    EXPECT_TRUE(model->TetrisCellList.empty());
    // The whole text must be a number: "4x" is not read as 4, and the level count stays at 1.
    panel->m_TotalInputField->setText("4x");
    panel->OnBtnChangeTotalLvClick();
    EXPECT_EQ(model->m_TetrisDupList.size(), 1u);
}

TEST_F(TetrisEditorPanelTest, LevelCountAndDeletionKeepTheShownLevelValid) {
    panel->m_TotalInputField->setText("4");
    panel->OnBtnChangeTotalLvClick();
    EXPECT_EQ(panel->CurTotalLv->text(), "4");
    panel->ShowDupLv(3);
    panel->m_TotalInputField->setText("2");
    panel->OnBtnChangeTotalLvClick();
    // Level 3 was shown and is cut away, so the panel falls back to index 1, the last of the two
    // left. The label is one-based and reads "2".
    EXPECT_EQ(panel->m_CurSelectedLv, 1);
    EXPECT_EQ(panel->CurLv->text(), "2");

    panel->m_TotalInputField->setText("3");
    panel->OnBtnChangeTotalLvClick();
    // Of levels 0, 1 and 2 the shown one, 1, is deleted. The index stays 1 and now means the
    // former level 2. The next deletion removes the last level, so the index has to drop to 0.
    panel->DelDupByLv(1);
    EXPECT_EQ(panel->m_CurSelectedLv, 1) << "the level that took its place";
    panel->DelDupByLv(1);
    EXPECT_EQ(panel->m_CurSelectedLv, 0) << "the new last level";
    // Deleting may empty the list, so the panel must cope with having no current level to show.
    panel->DelDupByLv(0);
    EXPECT_TRUE(model->m_TetrisDupList.empty());
    EXPECT_EQ(panel->CurTotalLv->text(), "0");
}

TEST_F(TetrisEditorPanelTest, LevelItemsShowOneBasedNumbersAndSwitchLevels) {
    panel->m_TotalInputField->setText("3");
    panel->OnBtnChangeTotalLvClick();
    auto items = panel->TetrisDupComList->ShowList<TetrisDupItemView>(3);
    EXPECT_EQ(items[2]->m_LblName->text(), "3");
    // Switched off first, so that switching on is a real change whatever the item showed before.
    items[2]->m_Toggle->setIsOn(false);
    items[2]->m_Toggle->setIsOn(true);
    EXPECT_EQ(panel->m_CurSelectedLv, 2);
    // The button deletes the level of its own item, which takes the count from 3 to 2.
    items[2]->m_BtnDel->onClick().invoke();
    EXPECT_EQ(model->m_TetrisDupList.size(), 2u);
}

TEST_F(TetrisEditorPanelTest, DraggingMovesAPieceOnlyWhereItFits) {
    layOut({{TetrisType::t12, 0, 0}, {TetrisType::t1, 5, 0}});
    // The drop point (110, -100) is 10 units from cell (2, 2) and 40 from (3, 2), so the nearest
    // cell wins. The two-cell piece then covers (2, 2) and (3, 2).
    drag(0, 0, {100 + 10, -100});  // top-left slot let go near (2, 2)
    EXPECT_EQ(model->TetrisMap[2][3]->CellId, 0);
    EXPECT_EQ(model->TetrisMap[2][3]->CellIndex, 1);
    EXPECT_EQ(model->TetrisMap[2][2]->state, 1);
    EXPECT_EQ(model->TetrisMap[0][0]->state, 0) << "old cells cleared";
    // Two cells of the moved piece and one of the other: the drop also refreshed what the level
    // holds.
    EXPECT_EQ(model->m_CurDup->TetrisMapList.size(), 3u);

    // At (4, 0) the second cell would fall on (5, 0), held by piece 1. The drop is refused and the
    // piece stays at (2, 2).
    drag(2, 2, {200, 0});  // onto (4, 0): its second cell would cover the other piece
    EXPECT_EQ(model->TetrisMap[2][2]->CellId, 0);
    // x = 700 is column 14, so the second cell would need column 15.
    drag(2, 2, {14 * 50, -100});  // off the grid's right edge
    EXPECT_EQ(model->TetrisMap[2][2]->state, 1);
    drag(2, 2, {3000, 3000});  // far from every cell
    EXPECT_EQ(model->TetrisMap[2][2]->state, 1);
    // The drag picture must be hidden after a refused drop as well as after a good one.
    EXPECT_FALSE(panel->Dragview->gameObject()->activeSelf());
    // The target (0, 0) is free and would take the two-cell piece, so a piece left over from the
    // previous drag would show up there.
    drag(9, 5, {0, 0});  // an empty cell drags nothing
    EXPECT_EQ(model->TetrisMap[0][0]->state, 0);
}

TEST_F(TetrisEditorPanelTest, SaveWritesTheEditorFileAndBothLuaCopies) {
    layOut({{TetrisType::t12, 4, 0}});
    // One click has to produce all three files; the Lua copies are compared whole, so they may not
    // differ in a single byte.
    panel->OnBtnSaveClick();
    EXPECT_NE(readData(TetrisFileManager::kEditorFile).find("\"tetristype\":\"t12\""),
              std::string::npos);
    EXPECT_EQ(readData(TetrisFileManager::kServerLua), readData(TetrisFileManager::kClientLua));
}

}  // namespace
