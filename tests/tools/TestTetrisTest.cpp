/*
 * Tests piece patterns, placement on a grid of 15 columns and 6 rows, random layouts, and edits to
 * the list of levels. Pieces come from piece() or placed(), and the results are read back from the
 * grid cells, which record whether they are covered, by which piece id and by which pattern cell.
 * The level tests first call LoadFileCfg to get one level and then choose the current one with
 * SetCurDup. The two Save calls carry the working grid and pieces into that level.
 */
#include "tools/TestTetris.h"

#include <functional>

#include "TetrisFixture.h"

namespace {

class TestTetrisTest : public TetrisTest {};

TEST_F(TestTetrisTest, KindsHaveTheirNamesAndPatterns) {
    EXPECT_EQ(tetrisTypeName(TetrisType::t254), "t254");
    EXPECT_EQ(tetrisTypeByName("t1256"), TetrisType::t1256);
    EXPECT_FALSE(tetrisTypeByName("num"));
    EXPECT_FALSE(tetrisTypeByName("t9"));
    const auto cfg = model->GetCellCfgByType(TetrisType::t254);
    ASSERT_NE(cfg, nullptr);
    // The digits of the name are one-based positions in a 3 by 3 square read row by row: 2, 5 and
    // 4 become the zero-based indices 1, 4 and 3. The item list follows the square's order, not
    // the name's, so its last entry is index 4.
    EXPECT_EQ(cfg->tetrisList, (std::vector<int>{0, 1, 0, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(cfg->cellMap[1][0], 1);
    const auto cell = piece(TetrisType::t254, 0);
    ASSERT_EQ(cell->m_ItemList.size(), 3u);
    EXPECT_EQ(cell->m_ItemList[0].index, 1);
    EXPECT_EQ(cell->m_ItemList[2].index, 4);
}

TEST_F(TestTetrisTest, InitTruncatesRowValues) {
    CellCfg cfg;
    // Values are cut toward zero: 1.9 gives 1, and 0.5 and -0.7 both give 0, where rounding would
    // give 2 and -1 for the outer two. Row c is left unset and yields zeros.
    cfg.a = {1.9f, 0.5f, -0.7f};
    cfg.b = {2, 1, 0};
    cfg.Init();
    EXPECT_EQ(cfg.tetrisList, (std::vector<int>{1, 0, 0, 2, 1, 0, 0, 0, 0}));
    TetrisCell cell;
    cell.Init(0, std::make_shared<CellCfg>(cfg));
    EXPECT_EQ(cell.m_ItemList.size(), 2u) << "only cells equal to 1 are occupied";
}

TEST_F(TestTetrisTest, TheGridIsNinetyCellsSharedByBothViews) {
    ASSERT_EQ(model->TetrisMapList.size(), 90u);
    // Row 2, column 7 is flat index 2 * 15 + 7 = 37, and both views must hold the same cell
    // object, or a drop seen through one would be missed through the other.
    EXPECT_EQ(model->TetrisMap[2][7], model->TetrisMapList[37]);
    EXPECT_EQ(model->TetrisMapList[37]->x, 7);
    // A column of 15 gives null instead of running on to index 15, the first cell of the next row.
    EXPECT_EQ(model->GetTetrisMapCellByXY(15, 0), nullptr);
    EXPECT_EQ(model->GetTetrisMapCellByIndex(90), nullptr);
    EXPECT_EQ(TestTetris::Intance(), model);
}

TEST_F(TestTetrisTest, PlacementCases) {
    placed(TetrisType::t12, 4, 0);  // covers (4,0) (5,0) as piece 0
    const struct {
        TetrisType kind;
        int x, y;
        bool ownPiece;
        bool fits;
        const char* why;
    } cases[] = {
        {TetrisType::t1, 14, 5, false, true, "one cell in the last corner"},
        {TetrisType::t12, 14, 2, false, false, "14 + 1 is not below 15"},
        {TetrisType::t14, 0, 5, false, false, "5 + 1 is not below 6"},
        {TetrisType::t1, 5, 0, false, false, "another piece's cell"},
        {TetrisType::t12, 5, 0, true, true, "overlapping only its own cells"},
        {TetrisType::t12, 3, 0, false, false, "touching the other piece"},
    };
    for (const auto& c : cases) {
        // The row marked as own piece takes piece 0 from the list, so its kind column is not used.
        // At (5, 0) that piece would cover (5, 0) and (6, 0), and the first already carries its
        // id. The fresh pieces have id 7, so any covered cell belongs to someone else.
        auto cell = c.ownPiece ? model->TetrisCellList[0] : piece(c.kind, 7);
        EXPECT_EQ(model->CheckCanDrop(*cell, c.x, c.y), c.fits) << c.why;
    }
}

TEST_F(TestTetrisTest, DroppingCoversCellsAndRecordsTheFirstPosition) {
    auto cell = placed(TetrisType::t124, 3, 1);
    const MapCell& below = *model->TetrisMap[2][3];
    EXPECT_EQ(below.state, 1);
    // CellIndex is the place in the 3 by 3 pattern, not in the item list: the third item of t124
    // has pattern index 3, one row below the first. Dropped at (3, 1), it lands on (3, 2), and the
    // first position is 1 * 15 + 3 = 18.
    EXPECT_EQ(below.CellIndex, 3);
    EXPECT_EQ(cell->m_CurFirstItemInMapIndex, 18);
    EXPECT_EQ(cell->m_ItemList[2].CurMapCell, model->TetrisMap[2][3]);

    auto byIndex = piece(TetrisType::t12, 1);
    model->TetrisCellList.push_back(byIndex);
    // Index 40 is 2 * 15 + 10, so the first cell lies at column 10, row 2, and the second at index
    // 41.
    model->DropToByIndex(*byIndex, 40);
    EXPECT_EQ(model->TetrisMapList[41]->CellId, 1);
    EXPECT_FLOAT_EQ(byIndex->m_CurFirstItemInMap.x, 10);
    EXPECT_FLOAT_EQ(byIndex->m_CurFirstItemInMap.y, 2);
}

TEST_F(TestTetrisTest, SquaresByOffsetWrapAcrossRows) {
    // The third argument names the slot that sits on the given cell. With slot 4 on (0, 2), index
    // 30, slot 0 is 30 - 15 - 1 = 14, the last column of row 0. The offsets work on the flat
    // index, so they wrap over the row edge.
    const auto centred = model->GetTetrisMapCellForNineSquared(0, 2, 4);
    EXPECT_EQ(centred[0], model->TetrisMap[0][14]);
    EXPECT_EQ(centred[3], model->TetrisMap[1][14]);
    EXPECT_EQ(centred[6], model->TetrisMap[2][14]);
    EXPECT_EQ(centred[4], model->TetrisMap[2][0]);
    // Slot 0 would be index 0 - 16, before the start of the grid, so it is null.
    const auto topLeft = model->GetTetrisMapCellForNineSquared(0, 0, 4);
    EXPECT_EQ(topLeft[0], nullptr);
    // Without the third argument the square starts at slot 0. (14, 5) is index 89, the last cell,
    // so slots 1 and 3 have nothing to point to.
    const auto bounded = model->GetTetrisMapCellForNineSquared(14, 5);
    EXPECT_EQ(bounded[0], model->TetrisMap[5][14]);
    EXPECT_EQ(bounded[1], nullptr);
    EXPECT_EQ(bounded[3], nullptr);
}

TEST_F(TestTetrisTest, LevelCountChangesAndKeepsTheCurrentLevelValid) {
    model->LoadFileCfg();
    ASSERT_EQ(model->m_TetrisDupList.size(), 1u);
    model->SetCurDup(0);
    model->SetTotalLv(5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(model->m_TetrisDupList[i]->Id, i);
    model->SetCurDup(3);
    // Level 3 is current and is cut away, so the current level moves to the last one left.
    model->SetTotalLv(2);
    EXPECT_EQ(model->m_TetrisDupList.size(), 2u);
    EXPECT_EQ(model->m_CurDup, model->m_TetrisDupList[1]);
    model->SetTotalLv(0);
    EXPECT_EQ(model->m_TetrisDupList.size(), 2u) << "at least one level stays";
}

TEST_F(TestTetrisTest, DeletingLevelsLeavesNoDanglingCurrentLevel) {
    model->LoadFileCfg();
    model->SetTotalLv(3);
    model->SetCurDup(2);
    // An index past the end removes nothing.
    model->DelDupByIndex(7);
    EXPECT_EQ(model->m_TetrisDupList.size(), 3u);
    model->DelDupByIndex(2);
    EXPECT_EQ(model->m_CurDup, model->m_TetrisDupList[1]);
    // The survivor moves from position 1 to 0 and its Id is renumbered to match, while it stays
    // the current level.
    model->DelDupByIndex(0);
    EXPECT_EQ(model->m_TetrisDupList[0]->Id, 0);
    EXPECT_EQ(model->m_CurDup, model->m_TetrisDupList[0]);
    model->DelDupByIndex(0);
    EXPECT_EQ(model->m_CurDup, nullptr);
    // With no level left the current one is null, so saving and selecting must return without
    // using it.
    model->SaveMapListToDup();
    model->SaveCellListToDup();
    model->SetCurDup(0);
    EXPECT_TRUE(model->TetrisCellList.empty());
}

TEST_F(TestTetrisTest, SelectingALevelRestoresItsPiecesAndCells) {
    model->LoadFileCfg();
    model->SetTotalLv(2);
    model->SetCurDup(0);
    placed(TetrisType::t12, 1, 1);
    // Selecting another level replaces the working grid and pieces, so both saves must come first.
    // Level 1 has nothing stored and shows an empty grid; going back rebuilds (1, 1) and (2, 1)
    // from level 0.
    model->SaveMapListToDup();
    model->SaveCellListToDup();
    model->SetCurDup(1);
    EXPECT_EQ(coveredCells(), 0);
    model->SetCurDup(0);
    EXPECT_EQ(coveredCells(), 2);
    EXPECT_EQ(model->TetrisCellList.size(), 1u);
    EXPECT_EQ(model->TetrisMap[1][2]->CellId, 0);
}

TEST_F(TestTetrisTest, RandomPiecesComeFromTheTickedKinds) {
    model->RandomCell(4);
    EXPECT_TRUE(model->TetrisCellList.empty()) << "no kind ticked";
    model->SelectedCellList = {model->tetrisList[0], model->tetrisList[3]};
    model->RandomCell(6);
    ASSERT_EQ(model->TetrisCellList.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(model->TetrisCellList[i]->id, i);
        const TetrisType kind = model->TetrisCellList[i]->m_Cfg->tetrisType;
        EXPECT_TRUE(kind == TetrisType::t1 || kind == TetrisType::t124);
    }
}

TEST_F(TestTetrisTest, RandomLayoutsPlaceEveryPieceWithoutOverlap) {
    model->SelectedCellList = model->tetrisList;
    TestTetris* tetris = model;
    const std::function<void()> layouts[] = {[tetris] { tetris->RandomMap2(); },
                                             [tetris] { tetris->RandomMap1(); },
                                             [tetris] { tetris->RandomMap(); }};
    for (const auto& layout : layouts) {
        for (std::uint32_t seed = 1; seed <= 20; ++seed) {
            // A fixed seed makes a failing layout repeatable by the number in the message.
            engine::Random::seed(seed);
            model->ResetTetrisMap();
            model->RandomCell(8);
            layout();
            int expected = 0;
            for (const auto& cell : model->TetrisCellList) {
                // Each piece adds its own cell count. If two pieces overlapped, the grid would
                // show fewer covered cells than this sum.
                expected += static_cast<int>(cell->m_ItemList.size());
                for (const auto& item : cell->m_ItemList) {
                    ASSERT_TRUE(item.CurMapCell) << "seed " << seed;
                    EXPECT_EQ(item.CurMapCell->CellId, cell->id);
                }
            }
            EXPECT_EQ(coveredCells(), expected) << "seed " << seed;
        }
    }
}

TEST_F(TestTetrisTest, RandomMap2StartsInTheTopRowBetweenColumnsThreeAndSeven) {
    model->SelectedCellList = {model->tetrisList[0]};  // t1
    for (std::uint32_t seed = 1; seed <= 30; ++seed) {
        engine::Random::seed(seed);
        model->ResetTetrisMap();
        model->RandomCell(1);
        model->RandomMap2();
        // A single one-cell piece on an empty grid has nothing to avoid, so its position is the
        // random start itself.
        const auto& first = model->TetrisCellList[0]->m_CurFirstItemInMap;
        EXPECT_EQ(first.y, 0);
        EXPECT_GE(first.x, 3);
        EXPECT_LE(first.x, 7);
    }
}

TEST_F(TestTetrisTest, APieceThatFitsNowhereIsLeftOutAndTheSearchEnds) {
    for (int y = 0; y < TestTetris::mapY; ++y) {
        // t123 is three cells wide, so five per row over six rows, 30 pieces, cover all 90 cells.
        for (int x = 0; x < TestTetris::mapX; x += 3) placed(TetrisType::t123, x, y);
    }
    auto extra = piece(TetrisType::t1, static_cast<int>(model->TetrisCellList.size()));
    model->TetrisCellList.push_back(extra);
    EXPECT_FALSE(model->CheckTheCellCanDropToMap(*extra));
    model->DropToMap(extra);
    EXPECT_TRUE(logged("fits nowhere"));
    EXPECT_FALSE(extra->m_ItemList[0].CurMapCell);
}

TEST_F(TestTetrisTest, TheLastFreeCellIsFoundEvenWhenDrawsMissIt) {
    for (int y = 0; y < TestTetris::mapY; ++y) {
        for (int x = 0; x < TestTetris::mapX; ++x) {
            if (x != 9 || y != 4) placed(TetrisType::t1, x, y);
        }
    }
    auto last = piece(TetrisType::t1, 99);
    // One cell in 90 is free, so random draws alone could miss it; the call must still return (9,
    // 4).
    const auto position = model->CheckTheCellCanDropToMap(*last);
    ASSERT_TRUE(position);
    EXPECT_EQ((*position)[0], 9);
    EXPECT_EQ((*position)[1], 4);
}

}  // namespace
