/*
 * Converts the layout model's levels to text and back. For saving, the levels come from
 * modelLevels, the complete text is built in memory and EditorStore writes it. For loading, the
 * JSON is parsed and handed level by level to readLevel and readPiece, which throw
 * std::invalid_argument on a malformed piece; LoadFromClient catches that and returns an empty
 * list. The JSON keys are spelled out in both the writers and the readers, so a key has to change
 * in both. The Lua text is only written here.
 */
#include "tools/TetrisFileManager.h"

#include <stdexcept>

#include "data/JsonUtil.h"
#include "engine/core/Log.h"
#include "tools/EditorStore.h"
#include "tools/TestTetris.h"

namespace {

using std::to_string;

// Hands out a reference, so the empty fallback is static and outlives the call. With no model the
// savers still write a file, one that holds no levels.
const std::vector<std::shared_ptr<TetrisDup>>& modelLevels() {
    static const std::vector<std::shared_ptr<TetrisDup>> none;
    TestTetris* model = TestTetris::Intance();
    return model ? model->m_TetrisDupList : none;
}

// The keys must match those readPiece asks for. The map position is held as floats and the cast
// drops any fraction, so (3, 2) is written as [3,2].
std::string pieceText(const TetrisCell& cell) {
    std::string text = "{\"id\":" + to_string(cell.id) +
                       ",\"tetristype\":" + EditorStore::jsonString(cell.typeName()) +
                       ",\"curfirstiteminmapindex\":" + to_string(cell.m_CurFirstItemInMapIndex) +
                       ",\"curfirstiteminmapxy\":[" +
                       to_string(static_cast<std::int32_t>(cell.m_CurFirstItemInMap.x)) + "," +
                       to_string(static_cast<std::int32_t>(cell.m_CurFirstItemInMap.y)) +
                       "],\"itemlist\": [";
    for (std::size_t i = 0; i < cell.m_ItemList.size(); ++i) {
        const auto& item = cell.m_ItemList[i];
        if (i > 0) text += ",";
        // A linked grid cell gives the current index. A piece fresh from readPiece has no link
        // yet, so its stored MapIndex carries the number through the next save.
        const std::int32_t mapIndex = item.CurMapCell ? item.CurMapCell->index : item.MapIndex;
        text += " { \"x\":" + to_string(item.x) + ", \"y\":" + to_string(item.y) +
                ", \"index\":" + to_string(item.index) + ", \"mapindex\":" + to_string(mapIndex) +
                "}";
    }
    return text + "]}";
}

std::string cellText(const MapCell& cell) {
    return "{\"index\":" + to_string(cell.index) + ", \"x\":" + to_string(cell.x) +
           ", \"y\":" + to_string(cell.y) + ", \"state\":" + to_string(cell.state) +
           ", \"cellid\":" + to_string(cell.CellId) +
           ", \"cellindex\":" + to_string(cell.CellIndex) + "}";
}

// Writes one element per line with a comma after all but the last, since JSON allows no trailing
// comma. The list holds pointers, which must not be null. An empty list gives an empty text.
template <typename List, typename Write>
std::string linesOf(const List& list, Write write) {
    std::string text;
    for (std::size_t i = 0; i < list.size(); ++i) {
        text += write(*list[i]);
        text += i + 1 < list.size() ? ",\n" : "\n";
    }
    return text;
}

std::int32_t intOf(const engine::Json& node, std::string_view key) {
    return JsonUtil::getInt(&node, key);
}

// Throws std::invalid_argument when the first cell's position or the item list is missing or not
// an array. An unknown kind only logs a warning, and the piece is kept with its saved name.
std::shared_ptr<TetrisCell> readPiece(const engine::Json& element) {
    auto cell = std::make_shared<TetrisCell>();
    cell->id = intOf(element, "id");
    cell->kindName = JsonUtil::getString(&element, "tetristype").value_or("");
    const std::optional<TetrisType> kind = tetrisTypeByName(cell->kindName);
    // The lookup needs both a running model and a known kind name, so loading before the model
    // exists leaves pieces without a configuration.
    if (TestTetris* model = TestTetris::Intance(); model && kind) {
        cell->m_Cfg = model->GetCellCfgByType(*kind);
    }
    if (!cell->m_Cfg) engine::Log::warning("no configured piece kind \"" + cell->kindName + "\"");
    cell->m_CurFirstItemInMapIndex = intOf(element, "curfirstiteminmapindex");
    const engine::Json* first = JsonUtil::getJsonObject(&element, "curfirstiteminmapxy");
    if (!first || !first->is_array() || first->size() < 2) {
        throw std::invalid_argument("a piece without curfirstiteminmapxy");
    }
    cell->m_CurFirstItemInMap = {static_cast<float>(JsonUtil::getInt(first, "0")),
                                 static_cast<float>(JsonUtil::getInt(first, "1"))};
    const engine::Json* items = JsonUtil::getJsonObject(&element, "itemlist");
    if (!items || !items->is_array()) throw std::invalid_argument("a piece without itemlist");
    for (const engine::Json& item : *items) {
        // Filled by position, so the order of the item's fields matters. The grid cell pointer
        // starts null because the file stores only the cell's index.
        cell->m_ItemList.push_back({intOf(item, "x"), intOf(item, "y"), intOf(item, "index"),
                                    nullptr, intOf(item, "mapindex")});
    }
    return cell;
}

// A missing list stays empty, which matches editorText leaving empty lists out. An exception from
// readPiece passes through to LoadFromClient.
std::shared_ptr<TetrisDup> readLevel(const engine::Json& element) {
    auto level = std::make_shared<TetrisDup>();
    level->Id = intOf(element, "id");
    if (const engine::Json* pieces = JsonUtil::getJsonObject(&element, "tetris_cell");
        pieces && pieces->is_array()) {
        for (const engine::Json& piece : *pieces) level->TetrisCellList.push_back(readPiece(piece));
    }
    if (const engine::Json* cells = JsonUtil::getJsonObject(&element, "map_cell");
        cells && cells->is_array()) {
        for (const engine::Json& cell : *cells) {
            level->TetrisMapList.push_back(std::make_shared<MapCell>(
                MapCell{intOf(cell, "index"), intOf(cell, "x"), intOf(cell, "y"),
                        intOf(cell, "state"), intOf(cell, "cellid"), intOf(cell, "cellindex")}));
        }
    }
    return level;
}

}  // namespace

// An empty list is left out together with its key. Each list brings its own leading comma, so the
// object stays valid JSON with both, either or neither of them.
std::string TetrisFileManager::editorText(const std::vector<std::shared_ptr<TetrisDup>>& levels) {
    std::string text = "[\n";
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const TetrisDup& level = *levels[i];
        text += "{\"id\":" + to_string(level.Id);
        if (!level.TetrisCellList.empty()) {
            text +=
                " , \n\"tetris_cell\": [\n" +
                linesOf(level.TetrisCellList, [](const TetrisCell& c) { return pieceText(c); }) +
                "]";
        }
        if (!level.TetrisMapList.empty()) {
            text += ",\n\"map_cell\": [\n" +
                    linesOf(level.TetrisMapList, [](const MapCell& c) { return cellText(c); }) +
                    "]";
        }
        text += "\n}";
        text += i + 1 < levels.size() ? ",\n" : "\n";
    }
    return text + "]";
}

// Levels are keyed by their place in the list, starting at 1, and their Id is not written. The
// trailing commas are legal in a Lua table, so the last element needs no special case.
std::string TetrisFileManager::luaText(const std::vector<std::shared_ptr<TetrisDup>>& levels) {
    std::string text = "return {\n";
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const TetrisDup& level = *levels[i];
        text += "\t[" + to_string(i + 1) + "] = {tetris_cell = {";
        for (const auto& piece : level.TetrisCellList)
            text += EditorStore::luaString(piece->typeName()) + " , ";
        text += "},\nmap_cell = {";
        for (const auto& cell : level.TetrisMapList) {
            // Shifts the zero-based numbers to Lua's counting from 1: x 0, y 2 and CellId 4 become
            // {1,3,5}.
            text += "{" + to_string(cell->x + 1) + "," + to_string(cell->y + 1) + "," +
                    to_string(cell->CellId + 1) + "} , ";
        }
        text += "},\n},\n";
    }
    return text + "}";
}

bool TetrisFileManager::SaveToClient() {
    return EditorStore::write(kEditorFile, editorText(modelLevels()));
}

// The text is built once, so both files get the same content. If the server file fails, the client
// file is not touched; if the client file fails, the server file has already been written.
bool TetrisFileManager::SaveToServer() {
    const std::string text = luaText(modelLevels());
    if (!EditorStore::write(kServerLua, text)) return false;
    return EditorStore::write(kClientLua, text);
}

std::vector<std::shared_ptr<TetrisDup>> TetrisFileManager::LoadFromClient() {
    std::optional<engine::Json> json = EditorStore::readJson(kEditorFile);
    if (!json) return {};
    if (!json->is_array()) {
        engine::Log::error(std::string(kEditorFile) + " is not a list of levels; skipped");
        return {};
    }
    std::vector<std::shared_ptr<TetrisDup>> levels;
    // One malformed piece discards all levels, including those already read, so the caller gets
    // the whole layout or none of it.
    try {
        for (const engine::Json& element : *json) levels.push_back(readLevel(element));
    } catch (const std::invalid_argument& error) {
        engine::Log::error(std::string(kEditorFile) + " cannot be read (" + error.what() +
                           "); skipped");
        return {};
    }
    return levels;
}
