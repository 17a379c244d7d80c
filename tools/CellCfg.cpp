/*
 * Derives a piece's 3 x 3 pattern from its kind's name: fromType fills rows a, b and c, and Init
 * copies them into both lookup forms, so changed rows need another Init.
 */
#include "tools/CellCfg.h"

void CellCfg::Init() {
    const engine::Vector3* rows[] = {&a, &b, &c};
    tetrisList.clear();
    for (int row = 0; row < 3; ++row) {
        const float values[] = {rows[row]->x, rows[row]->y, rows[row]->z};
        for (int column = 0; column < 3; ++column) {
            cellMap[row][column] = static_cast<int>(values[column]);
            tetrisList.push_back(cellMap[row][column]);
        }
    }
}

CellCfg CellCfg::fromType(TetrisType type) {
    CellCfg cfg;
    cfg.tetrisType = type;
    float cells[9] = {};
    for (const char digit : tetrisTypeName(type).substr(1)) {
        // Digits count cells row by row from 1: 5 sets cells[4], the centre.
        if (digit >= '1' && digit <= '9') cells[digit - '1'] = 1;
    }
    cfg.a = {cells[0], cells[1], cells[2]};
    cfg.b = {cells[3], cells[4], cells[5]};
    cfg.c = {cells[6], cells[7], cells[8]};
    cfg.Init();
    return cfg;
}
