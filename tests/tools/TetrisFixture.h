#pragma once

#include <memory>

#include "ToolsFixture.h"
#include "engine/core/Random.h"
#include "tools/TestTetris.h"

// A layout model on its own object, every kind configured, with a seeded random source.
class TetrisTest : public ToolsTest {
  protected:
    void SetUp() override {
        ToolsTest::SetUp();
        engine::Random::seed(1234);
        model = engine::GameObject::create("tetris")->addComponent<TestTetris>();
    }
    void TearDown() override {
        TestTetris::reset();
        ToolsTest::TearDown();
    }
    std::shared_ptr<TetrisCell> piece(TetrisType kind, int id) {
        auto cell = std::make_shared<TetrisCell>();
        cell->Init(id, model->GetCellCfgByType(kind));
        return cell;
    }
    // The piece joins the current list and lies with its slot 0 at (x, y).
    std::shared_ptr<TetrisCell> placed(TetrisType kind, int x, int y) {
        auto cell = piece(kind, static_cast<int>(model->TetrisCellList.size()));
        model->TetrisCellList.push_back(cell);
        model->DropToByXY(*cell, x, y);
        return cell;
    }
    int coveredCells() const {
        int count = 0;
        for (const auto& cell : model->TetrisMapList) count += cell->state != 0;
        return count;
    }

    TestTetris* model = nullptr;
};
