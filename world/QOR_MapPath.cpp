/*
 * Finds shortest scene chains with a breadth-first search over the exits. Scene identifiers are
 * first turned into dense indexes, and the exit table into a matrix plus a list of exits per
 * scene, all shared by every instance. The constructor searches once and records each reached
 * scene's predecessor, and getPath only walks those links backwards. An instance stores indexes
 * into the shared tables, so it should not be used across a reset that may change the scene list.
 */
#include "world/QOR_MapPath.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "data/ConfigField.h"
#include "data/QOR_ConfigManager.h"
#include "data/QOR_ConfigParser.h"

namespace {

// The optionals tell "not built yet" from "built but empty". indexOf is the inverse of sceneIds
// and is filled in the same loop.
struct SceneTables {
    std::optional<std::vector<std::int32_t>> sceneIds;
    std::unordered_map<std::int32_t, std::int32_t> indexOf;
    std::optional<std::vector<bool>> matrix;
    // The scenes each scene has an exit to, by index in increasing order: the matrix's rows
    // without their false entries, so that a search costs the exits rather than n per scene.
    std::vector<std::vector<std::int32_t>> exitsFrom;
};

SceneTables& tables() {
    static SceneTables shared;
    return shared;
}

}  // namespace

const std::vector<std::int32_t>& QOR_MapPath::sceneidarray() {
    SceneTables& shared = tables();
    if (shared.sceneIds) return *shared.sceneIds;
    // The list is put in place before the table is read, so a missing or malformed table leaves an
    // empty list that is kept until reset, not looked up again.
    std::vector<std::int32_t>& ids = shared.sceneIds.emplace();
    const auto scenes = QOR_ConfigManager::getInstance().getJsonTable("scenes_cfg");
    if (!scenes || !scenes->is_object()) return ids;
    ids.reserve(scenes->size());
    for (const auto& [key, row] : scenes->items()) {
        const std::optional<std::int32_t> id = ConfigField::parseInt(key, "scenes_cfg key");
        if (!id) continue;
        // A key spelled twice ("7" and "07") keeps its first place.
        if (shared.indexOf.emplace(*id, static_cast<std::int32_t>(ids.size())).second) {
            ids.push_back(*id);
        }
    }
    return ids;
}

std::int32_t QOR_MapPath::getIndex(std::int32_t mapid) {
    // Called for its side effect: indexOf is empty until the scene list has been built.
    sceneidarray();
    const auto& indexOf = tables().indexOf;
    const auto found = indexOf.find(mapid);
    return found == indexOf.end() ? -1 : found->second;
}

const std::vector<bool>& QOR_MapPath::Matrix() {
    SceneTables& shared = tables();
    if (shared.matrix) return *shared.matrix;
    const std::size_t n = sceneidarray().size();
    std::vector<bool>& matrix = shared.matrix.emplace(n * n, false);
    shared.exitsFrom.assign(n, {});
    for (const auto& [scene, targets] : QOR_ConfigParser::getInstance().GetExitSpwanDic()) {
        const std::int32_t from = getIndex(scene);
        // Exits from or to a scene outside the list are dropped, since they have no row or column.
        if (from < 0) continue;
        for (const auto& [target, exit] : targets) {
            const std::int32_t to = getIndex(target);
            if (to < 0) continue;
            // With n = 3, an exit from index 1 to index 2 sets element 1 * 3 + 2 = 5.
            matrix[static_cast<std::size_t>(from) * n + to] = true;
            shared.exitsFrom[from].push_back(to);
        }
    }
    // The exit table is a hash: put each row back in scene order.
    for (std::vector<std::int32_t>& row : shared.exitsFrom) std::sort(row.begin(), row.end());
    return matrix;
}

void QOR_MapPath::reset() {
    // References returned earlier by sceneidarray and Matrix are invalid after this.
    tables() = {};
}

QOR_MapPath::QOR_MapPath(std::int32_t start) {
    const std::int32_t op = getIndex(start);
    // An unknown start leaves startIndex_ at -1 and the arrays empty; getPath tests for that
    // before it indexes them.
    if (op == -1) return;
    this->start = start;
    startIndex_ = op;
    const std::size_t n = sceneidarray().size();
    previous_.assign(n, -1);
    // True means not reached yet. The start is marked as reached at once, so no exit leads back
    // into it.
    dirtyArray.assign(n, true);
    dirtyArray[op] = false;
    getAllMapPath(op);
}

void QOR_MapPath::getAllMapPath(std::int32_t op) {
    std::vector<std::int32_t> frontier{op};
    std::vector<std::int32_t> next;
    // Each pass expands the scenes that are one exit further away than those of the last, so the
    // first time a scene is reached is by a shortest chain.
    while (!frontier.empty()) {
        next.clear();
        for (std::int32_t f : frontier) getMapPathStep(f, next);
        frontier.swap(next);
    }
}

void QOR_MapPath::getMapPathStep(std::int32_t op, std::vector<std::int32_t>& reached) {
    // Called to make sure exitsFrom is filled; the matrix itself is not read here.
    Matrix();
    for (std::int32_t k : tables().exitsFrom[op]) {
        if (k == op || !dirtyArray[k]) continue;
        dirtyArray[k] = false;
        // Scenes next to the start get -1, which keeps the start out of the chain. For exits A to
        // B to C from start A, B stores -1 and C stores B; getPath(C) collects C, B and reverses
        // them to B, C.
        previous_[k] = op == startIndex_ ? -1 : op;
        reached.push_back(k);
    }
}

std::optional<std::vector<std::int32_t>> QOR_MapPath::getPath(std::int32_t endMap) const {
    if (startIndex_ < 0) return std::nullopt;
    const std::int32_t end = getIndex(endMap);
    if (end < 0 || end == startIndex_ || dirtyArray[end]) return std::nullopt;
    const std::vector<std::int32_t>& ids = sceneidarray();
    std::vector<std::int32_t> chain;
    for (std::int32_t at = end; at >= 0; at = previous_[at]) chain.push_back(ids[at]);
    std::reverse(chain.begin(), chain.end());
    return chain;
}
