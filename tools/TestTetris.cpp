/*
 * Keeps the grid, pieces and levels that the editor panel shows, and decides where a piece may
 * lie. The grid is held twice, as TetrisMap[y][x] and as the flat TetrisMapList, with both
 * pointing to the same MapCell objects. Awake prepares the kinds and an empty grid; SetCurDup
 * loads a level over it, RandomCell draws pieces, and a RandomMap variant places them. A search or
 * check finds a position, and DropToByXY or DropToByIndex writes it without checking again. The
 * two Save methods store the result in the current level.
 */
#include "tools/TestTetris.h"

#include <algorithm>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "tools/TetrisEditorPanel.h"
#include "tools/TetrisFileManager.h"
#include "tools/TetrisMapCellItemView.h"

namespace {
const engine::ComponentRegistration<TestTetris> registration(engine::ComponentModule::MainGame,
                                                             "TestTetris");

using Position = std::array<std::int32_t, 2>;
}  // namespace

void TestTetris::Awake() {
    if (!instance_) instance_ = this;
    if (tetrisList.empty()) {
        for (int kind = 0; kind < static_cast<int>(TetrisType::num); ++kind) {
            tetrisList.push_back(
                std::make_shared<CellCfg>(CellCfg::fromType(static_cast<TetrisType>(kind))));
        }
    }
    for (const auto& cfg : tetrisList) cfg->Init();
    ResetTetrisMap();
}

void TestTetris::OnDestroy() {
    if (instance_.get() == this) instance_ = nullptr;
}

// Makes new cells instead of clearing the old ones, because a saved level holds pointers to its
// cells and clearing in place would wipe that level too. The index runs row by row: x 3, y 1 gives
// 1 * 15 + 3 = 18, which is also the cell's place in TetrisMapList.
void TestTetris::ResetTetrisMap() {
    TetrisMapList.clear();
    for (std::int32_t y = 0; y < mapY; ++y) {
        for (std::int32_t x = 0; x < mapX; ++x) {
            auto cell = std::make_shared<MapCell>(MapCell{y * mapX + x, x, y, 0, 0, 0});
            TetrisMap[y][x] = cell;
            TetrisMapList.push_back(cell);
        }
    }
}

void TestTetris::LoadFileCfg() {
    m_TetrisDupList = TetrisFileManager::LoadFromClient();
    if (m_TetrisDupList.empty()) m_TetrisDupList.push_back(std::make_shared<TetrisDup>());
}

// Grows or cuts the list at its end. New levels take their position as Id, and the last test
// relies on that match. With 5 levels and Id 4 current, SetTotalLv(3) drops positions 3 and 4 and
// selects level 2.
void TestTetris::SetTotalLv(std::int32_t num) {
    if (num < 1) {
        engine::Log::warning("SetTotalLv: a dungeon keeps at least one level");
        return;
    }
    const auto count = static_cast<std::int32_t>(m_TetrisDupList.size());
    for (std::int32_t id = count; id < num; ++id) {
        auto level = std::make_shared<TetrisDup>();
        level->Id = id;
        m_TetrisDupList.push_back(level);
    }
    if (num < count) m_TetrisDupList.resize(static_cast<std::size_t>(num));
    if (!m_CurDup || m_CurDup->Id >= num) SetCurDup(num - 1);
}

void TestTetris::SetCurDup(std::int32_t index) {
    if (index < 0 || index >= static_cast<std::int32_t>(m_TetrisDupList.size())) {
        engine::Log::warning("SetCurDup: no level " + std::to_string(index));
        return;
    }
    m_CurDup = m_TetrisDupList[static_cast<std::size_t>(index)];
    TetrisCellList = m_CurDup->TetrisCellList;
    // The reset comes first so that no cell of the level shown before remains; a level stores just
    // its covered cells.
    ResetTetrisMap();
    for (const auto& cell : m_CurDup->TetrisMapList) {
        if (!cell || cell->index < 0 || cell->index >= mapX * mapY) continue;
        if (cell->x < 0 || cell->x >= mapX || cell->y < 0 || cell->y >= mapY) continue;
        TetrisMapList[static_cast<std::size_t>(cell->index)] = cell;
        TetrisMap[cell->y][cell->x] = cell;
    }
}

// Draws with replacement, so a kind can occur several times. Ids run from 0 and equal the position
// in TetrisCellList, which GetTerisCellById uses as a subscript. With no kind selected, or a
// cellNum of 0 or less, the list ends up empty.
void TestTetris::RandomCell(std::int32_t cellNum) {
    TetrisCellList.clear();
    if (SelectedCellList.empty()) return;
    for (std::int32_t id = 0; id < cellNum; ++id) {
        const int pick = engine::Random::range(0, static_cast<int>(SelectedCellList.size()));
        auto cell = std::make_shared<TetrisCell>();
        cell->Init(id, SelectedCellList[static_cast<std::size_t>(pick)]);
        TetrisCellList.push_back(cell);
    }
}

TestTetris::CellList TestTetris::shuffledPieces() const {
    // The draws empty a copy, so TetrisCellList keeps its match between id and position.
    CellList pending = TetrisCellList;
    CellList order;
    while (!pending.empty()) {
        const int k = engine::Random::range(0, static_cast<int>(pending.size()));
        order.push_back(pending[static_cast<std::size_t>(k)]);
        pending.erase(pending.begin() + k);
    }
    return order;
}

void TestTetris::placeOrLog(const std::shared_ptr<TetrisCell>& cell,
                            const std::optional<Position>& position) {
    if (!position) {
        engine::Log::warning("piece " + std::to_string(cell->id) + " (" + cell->typeName() +
                             ") fits nowhere on the grid and is left out");
        return;
    }
    DropToByXY(*cell, (*position)[0], (*position)[1]);
}

std::optional<Position> TestTetris::positionNear(const CellList& placed,
                                                 const TetrisCell& cell) const {
    for (const auto& earlier : placed) {
        // This square has the earlier piece's first slot at its top left. Each cell s of it then
        // serves as slot 4, the centre, of a second square whose cells t are tried as the new
        // position.
        const auto around = GetTetrisMapCellForNineSquared(
            static_cast<std::int32_t>(earlier->m_CurFirstItemInMap.x),
            static_cast<std::int32_t>(earlier->m_CurFirstItemInMap.y), 0);
        for (const auto& s : around) {
            if (!s) continue;
            for (const auto& t : GetTetrisMapCellForNineSquared(s->x, s->y, 4)) {
                if (t && CheckCanDrop(cell, t->x, t->y)) return Position{t->x, t->y};
            }
        }
    }
    return std::nullopt;
}

void TestTetris::RandomMap2() {
    CellList placed;
    for (const auto& piece : shuffledPieces()) {
        std::optional<Position> position;
        if (placed.empty()) {
            // The first piece is not checked, so the grid must be empty when this runs. The upper
            // bound is left out, so x is 3 to 7, and a 3 x 3 pattern reaches column 9 and row 2 at
            // most.
            position = Position{engine::Random::range(3, 8), 0};
        } else {
            position = positionNear(placed, *piece);
            if (!position) position = CheckTheCellCanDropToMap(*piece);
        }
        placeOrLog(piece, position);
        if (position) placed.push_back(piece);
    }
}

std::optional<Position> TestTetris::randomPositionNear(const CellList& placed,
                                                       const TetrisCell& cell) const {
    // Slots count row by row: kInner is the upper left 2 x 2 block of the square, kOuter the right
    // column and bottom row that remain.
    static constexpr std::array<int, 4> kInner = {0, 1, 3, 4};
    static constexpr std::array<int, 5> kOuter = {2, 5, 6, 7, 8};
    std::optional<Position> found;
    const auto tryDraws = [&](const Square& square, auto slots) {
        std::vector<int> left(slots.begin(), slots.end());
        while (!left.empty()) {
            const int k = engine::Random::range(0, static_cast<int>(left.size()));
            const int slot = left[static_cast<std::size_t>(k)];
            left.erase(left.begin() + k);
            const auto& entry = square[static_cast<std::size_t>(slot)];
            if (entry && CheckCanDrop(cell, entry->x, entry->y)) {
                found = Position{entry->x, entry->y};
                return true;
            }
        }
        return false;
    };
    for (const auto& earlier : placed) {
        const Square square = GetTetrisMapCellForNineSquared(
            static_cast<std::int32_t>(earlier->m_CurFirstItemInMap.x),
            static_cast<std::int32_t>(earlier->m_CurFirstItemInMap.y));
        // The loop goes through all placed pieces. A later inner hit replaces an earlier result,
        // while outer slots are tried only as long as nothing has been found.
        if (tryDraws(square, kInner) || found) continue;
        tryDraws(square, kOuter);
    }
    return found;
}

void TestTetris::RandomMap1() {
    CellList placed;
    for (const auto& piece : shuffledPieces()) {
        std::optional<Position> position;
        if (placed.empty()) {
            position = Position{4, engine::Random::range(0, 2)};
        } else {
            position = randomPositionNear(placed, *piece);
            if (!position) position = CheckTheCellCanDropToMap(*piece);
        }
        placeOrLog(piece, position);
        if (position) placed.push_back(piece);
    }
}

void TestTetris::RandomMap() {
    for (const auto& piece : shuffledPieces()) DropToMap(piece);
}

void TestTetris::DropToMap(const std::shared_ptr<TetrisCell>& cell) {
    placeOrLog(cell, CheckTheCellCanDropToMap(*cell));
}

// Stricter than CheckCanDrop: a cell covered by the piece itself also counts as taken. Negative
// positions are not tested, so x and y must be 0 or more.
bool TestTetris::fitsOnFreeCells(const TetrisCell& cell, std::int32_t x, std::int32_t y) const {
    return std::all_of(cell.m_ItemList.begin(), cell.m_ItemList.end(), [&](const auto& item) {
        if (y + item.y >= mapY || x + item.x >= mapX) return false;
        return TetrisMap[y + item.y][x + item.x]->state == 0;
    });
}

std::optional<Position> TestTetris::CheckTheCellCanDropToMap(const TetrisCell& cell) {
    for (int draw = 0; draw < kRandomDraws; ++draw) {
        const int x = engine::Random::range(0, mapX);
        const int y = engine::Random::range(0, mapY);
        if (fitsOnFreeCells(cell, x, y)) return Position{x, y};
    }
    // After 200 failed draws the scan tries all 90 positions, so an empty result means that the
    // piece fits nowhere, not that the draws were unlucky.
    for (std::int32_t y = 0; y < mapY; ++y) {
        for (std::int32_t x = 0; x < mapX; ++x) {
            if (fitsOnFreeCells(cell, x, y)) return Position{x, y};
        }
    }
    return std::nullopt;
}

bool TestTetris::CheckCanDrop(const TetrisCell& cell, std::int32_t x, std::int32_t y) const {
    for (const auto& item : cell.m_ItemList) {
        if (y + item.y >= mapY || x + item.x >= mapX || x + item.x < 0 || y + item.y < 0) {
            return false;
        }
        // Cells the same piece already covers count as free, so it can shift onto part of its old
        // place: piece 2 at x 4 may move to x 5 although its own cells there have state 1 and
        // CellId 2. A state other than 0 or 1 blocks.
        const MapCell& target = *TetrisMap[y + item.y][x + item.x];
        if (target.state == 0) continue;
        if (target.state != 1) return false;
        const auto owner = GetTerisCellById(target.CellId);
        if (!owner || owner->id != cell.id) return false;
    }
    return true;
}

// Marks the cells without testing whether they are free, so callers check first. Cells covered
// from an earlier position are not released here; DropPos rebuilds the grid for that.
void TestTetris::DropToByXY(TetrisCell& cell, std::int32_t mapx, std::int32_t mapy) {
    for (auto& item : cell.m_ItemList) {
        auto target = GetTetrisMapCellByXY(mapx + item.x, mapy + item.y);
        if (!target) continue;
        target->state = 1;
        target->CellId = cell.id;
        target->CellIndex = item.index;
        item.CurMapCell = target;
    }
    const auto first = GetTetrisMapCellByXY(mapx, mapy);
    cell.SetFirstMapCell(mapx, mapy, first ? first->index : mapy * mapX + mapx);
}

void TestTetris::DropToByIndex(TetrisCell& cell, std::int32_t index) {
    const auto size = static_cast<std::int32_t>(TetrisMapList.size());
    for (auto& item : cell.m_ItemList) {
        // The offsets step through the flat list, 15 to a row. From index 18 (x 3, y 1), slot 4
        // lands on 18 + 16 = 34 (x 4, y 2).
        const std::int32_t at = index + kSlotOffsets[static_cast<std::size_t>(item.index)];
        if (at < 0 || at >= size) continue;
        const auto& target = TetrisMapList[static_cast<std::size_t>(at)];
        target->state = 1;
        target->CellId = cell.id;
        target->CellIndex = item.index;
        item.CurMapCell = target;
    }
    if (index < 0 || index >= size) return;
    const auto& first = TetrisMapList[static_cast<std::size_t>(index)];
    cell.SetFirstMapCell(first->x, first->y, index);
}

TestTetris::Square TestTetris::GetTetrisMapCellForNineSquared(std::int32_t mapx,
                                                              std::int32_t mapy) const {
    Square square;
    for (std::int32_t k = 0; k < 9; ++k) {
        // Slot 5 is x + 2, y + 1. Slots off the grid are null, so callers test each one.
        square[static_cast<std::size_t>(k)] = GetTetrisMapCellByXY(mapx + k % 3, mapy + k / 3);
    }
    return square;
}

TestTetris::Square TestTetris::GetTetrisMapCellForNineSquared(std::int32_t mapx, std::int32_t mapy,
                                                              std::int32_t index) const {
    Square square;
    const auto origin = GetTetrisMapCellByXY(mapx, mapy);
    if (!origin || index < 0 || index > 8) return square;
    // This is the grid index of slot 0 when the given slot lies on the origin. For x 5, y 2 and
    // slot 4 it is 35 - 16 = 19, so the square runs from x 4, y 1 to x 6, y 3.
    const std::int32_t base = origin->index - kSlotOffsets[static_cast<std::size_t>(index)];
    for (std::size_t k = 0; k < 9; ++k) square[k] = GetTetrisMapCellByIndex(base + kSlotOffsets[k]);
    return square;
}

std::shared_ptr<TetrisCell> TestTetris::GetTerisCellById(std::int32_t id) const {
    if (id < 0 || id >= static_cast<std::int32_t>(TetrisCellList.size())) return nullptr;
    return TetrisCellList[static_cast<std::size_t>(id)];
}

std::shared_ptr<MapCell> TestTetris::GetTetrisMapCellByIndex(std::int32_t index) const {
    for (const auto& row : TetrisMap) {
        for (const auto& cell : row) {
            if (cell && cell->index == index) return cell;
        }
    }
    return nullptr;
}

std::shared_ptr<MapCell> TestTetris::GetTetrisMapCellByXY(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || x >= mapX || y >= mapY) return nullptr;
    return TetrisMap[y][x];
}

void TestTetris::ResetTetrisMapCellByIndex(std::int32_t index) {
    if (index < 0 || index >= static_cast<std::int32_t>(TetrisMapList.size())) return;
    const MapCell& old = *TetrisMapList[static_cast<std::size_t>(index)];
    auto fresh = std::make_shared<MapCell>(MapCell{old.index, old.x, old.y, 0, 0, 0});
    TetrisMapList[static_cast<std::size_t>(index)] = fresh;
    if (old.x >= 0 && old.x < mapX && old.y >= 0 && old.y < mapY) TetrisMap[old.y][old.x] = fresh;
}

TetrisMapCellItemView* TestTetris::GetClosestMapCellItemView(engine::Vector3 position) const {
    TetrisEditorPanel* panel = m_Window.get();
    if (!panel) return nullptr;
    TetrisMapCellItemView* closest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const auto& view : panel->GetMapCellItemViewList()) {
        if (!view) continue;
        const engine::Vector3 at = view->gameObject()->transform()->position();
        const float dx = at.x - position.x;
        const float dy = at.y - position.y;
        const float dz = at.z - position.z;
        // Squared distances are compared to spare the root: dx 15 and dy 20 give 225 + 400 = 625,
        // exactly kDropRange squared, which still counts. Of two equally near views the first
        // stays.
        const float squared = dx * dx + dy * dy + dz * dz;
        if (squared <= kDropRange * kDropRange && squared < best) {
            best = squared;
            closest = view.get();
        }
    }
    return closest;
}

bool TestTetris::CheckTheDropPos(engine::Vector3 position, const TetrisCell& cell,
                                 std::shared_ptr<MapCell>& mapCell) const {
    TetrisMapCellItemView* view = GetClosestMapCellItemView(position);
    // mapCell is filled even when the piece does not fit, so the return value has to be tested
    // before dropping.
    mapCell = view ? view->m_MapCellData : nullptr;
    return mapCell && CheckCanDrop(cell, mapCell->x, mapCell->y);
}

void TestTetris::DropPos(engine::Vector3 position, const std::shared_ptr<TetrisCell>& cell) {
    std::shared_ptr<MapCell> target;
    if (!cell || !CheckTheDropPos(position, *cell, target)) return;
    // This drop records the piece's new first slot. The grid is then emptied and every piece put
    // down again from its index, which frees the cells the moved piece has left.
    DropToByXY(*cell, target->x, target->y);
    ResetTetrisMap();
    for (const auto& piece : TetrisCellList) DropToByIndex(*piece, piece->m_CurFirstItemInMapIndex);
}

std::shared_ptr<const CellCfg> TestTetris::GetCellCfgByType(TetrisType type) const {
    for (const auto& cfg : tetrisList) {
        if (cfg->tetrisType == type) return cfg;
    }
    return nullptr;
}

void TestTetris::DelDupByIndex(std::int32_t lv) {
    const auto count = static_cast<std::int32_t>(m_TetrisDupList.size());
    // Found out before the erase, because afterwards lv names another level or none.
    const bool removesCurrent =
        lv >= 0 && lv < count && m_TetrisDupList[static_cast<std::size_t>(lv)] == m_CurDup;
    if (lv >= 0 && lv < count) m_TetrisDupList.erase(m_TetrisDupList.begin() + lv);
    // Ids must equal positions, as SetTotalLv and the level list use them so. After level 1 of
    // four is removed, Ids 2 and 3 become 1 and 2.
    for (std::size_t i = 0; i < m_TetrisDupList.size(); ++i) {
        m_TetrisDupList[i]->Id = static_cast<std::int32_t>(i);
    }
    if (!removesCurrent) return;
    // The current level is gone: the one that took its place, or the new last one.
    if (m_TetrisDupList.empty()) {
        m_CurDup = nullptr;
        TetrisCellList.clear();
        ResetTetrisMap();
        return;
    }
    SetCurDup(std::min(lv, static_cast<std::int32_t>(m_TetrisDupList.size()) - 1));
}

void TestTetris::SaveMapListToDup() {
    if (!m_CurDup) return;
    m_CurDup->TetrisMapList.clear();
    // Free cells are left out, as SetCurDup gets them from its reset. The stored pointers are the
    // live cells, so the level follows grid changes until ResetTetrisMap replaces them.
    for (const auto& cell : TetrisMapList) {
        if (cell->state != 0) m_CurDup->TetrisMapList.push_back(cell);
    }
}

void TestTetris::SaveCellListToDup() {
    if (!m_CurDup) return;
    m_CurDup->TetrisCellList = TetrisCellList;
}
