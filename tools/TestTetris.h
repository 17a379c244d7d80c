#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "tools/CellCfg.h"
#include "tools/MapCell.h"
#include "tools/TetrisCell.h"
#include "tools/TetrisDup.h"

class TetrisEditorPanel;
class TetrisMapCellItemView;

// The dungeon layout model: piece kinds, the 15 x 6 grid, the levels, the placement rule, moves
// and random layouts. One per editor scene. Main thread only.
class TestTetris : public engine::Component {
  public:
    static constexpr std::int32_t mapX = 15;
    static constexpr std::int32_t mapY = 6;
    // Grid-index offsets of the pattern slots from slot 0.
    static constexpr std::array<std::int32_t, 9> kSlotOffsets = {0, 1, 2, 15, 16, 17, 30, 31, 32};
    // Random draws before the search tries every position in turn.
    static constexpr int kRandomDraws = 200;
    static constexpr float kDropRange = 25;

    using CellList = std::vector<std::shared_ptr<TetrisCell>>;
    using Square = std::array<std::shared_ptr<MapCell>, 9>;

    static TestTetris* Intance() { return instance_.get(); }

    // Every kind, as its name lists, unless the scene configures others.
    std::vector<std::shared_ptr<CellCfg>> tetrisList;
    std::array<std::array<std::shared_ptr<MapCell>, mapX>, mapY> TetrisMap;
    std::vector<std::shared_ptr<MapCell>> TetrisMapList;
    engine::Ref<TetrisEditorPanel> m_Window;
    std::vector<std::shared_ptr<CellCfg>> SelectedCellList;
    CellList TetrisCellList;
    std::vector<std::shared_ptr<TetrisDup>> m_TetrisDupList;
    std::shared_ptr<TetrisDup> m_CurDup;

    void ResetTetrisMap();
    void LoadFileCfg();
    void SetTotalLv(std::int32_t num);
    void SetCurDup(std::int32_t index);
    void RandomCell(std::int32_t cellNum);
    void RandomMap2();
    void RandomMap1();
    void RandomMap();
    void DropToMap(const std::shared_ptr<TetrisCell>& cell);
    // Random draws, then every position in turn; none when the piece fits nowhere.
    std::optional<std::array<std::int32_t, 2>> CheckTheCellCanDropToMap(const TetrisCell& cell);
    bool CheckCanDrop(const TetrisCell& cell, std::int32_t x, std::int32_t y) const;
    void DropToByXY(TetrisCell& cell, std::int32_t mapx, std::int32_t mapy);
    void DropToByIndex(TetrisCell& cell, std::int32_t index);
    Square GetTetrisMapCellForNineSquared(std::int32_t mapx, std::int32_t mapy) const;
    Square GetTetrisMapCellForNineSquared(std::int32_t mapx, std::int32_t mapy,
                                          std::int32_t index) const;
    std::shared_ptr<TetrisCell> GetTerisCellById(std::int32_t id) const;
    std::shared_ptr<MapCell> GetTetrisMapCellByIndex(std::int32_t index) const;
    std::shared_ptr<MapCell> GetTetrisMapCellByXY(std::int32_t x, std::int32_t y) const;
    void ResetTetrisMapCellByIndex(std::int32_t index);
    void DropPos(engine::Vector3 position, const std::shared_ptr<TetrisCell>& cell);
    bool CheckTheDropPos(engine::Vector3 position, const TetrisCell& cell,
                         std::shared_ptr<MapCell>& mapCell) const;
    TetrisMapCellItemView* GetClosestMapCellItemView(engine::Vector3 position) const;
    std::shared_ptr<const CellCfg> GetCellCfgByType(TetrisType type) const;
    void DelDupByIndex(std::int32_t lv);
    void SaveMapListToDup();
    void SaveCellListToDup();

    // Forgets the instance (tests).
    static void reset() { instance_ = nullptr; }

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    // Pieces in a random order, each drawn from those left.
    CellList shuffledPieces() const;
    // The first position around an already placed piece, searched in a fixed order.
    std::optional<std::array<std::int32_t, 2>> positionNear(const CellList& placed,
                                                            const TetrisCell& cell) const;
    std::optional<std::array<std::int32_t, 2>> randomPositionNear(const CellList& placed,
                                                                  const TetrisCell& cell) const;
    bool fitsOnFreeCells(const TetrisCell& cell, std::int32_t x, std::int32_t y) const;
    // Puts the piece at the position, or leaves it out with a log line.
    void placeOrLog(const std::shared_ptr<TetrisCell>& cell,
                    const std::optional<std::array<std::int32_t, 2>>& position);

    static inline engine::Ref<TestTetris> instance_;
};
