/*
 * Turns the jump points of the hero's scene into a graph of areas and searches it breadth first.
 * updateMapDivider parses the points and indexes them by the area they leave; findPath grows a
 * list of nodes through doFindPath, then follows parent links back from the goal to build the
 * chain. Areas hold indices into the jump list, so both are rebuilt together, and that has to
 * happen again when the hero's scene changes.
 */
#include "world/QOR_MapDivider.h"

#include <memory>
#include <string>

#include "data/ConfigField.h"
#include "data/JsonUtil.h"
#include "world/MapUtil.h"

namespace {

std::unique_ptr<QOR_MapDivider>& instanceSlot() {
    static std::unique_ptr<QOR_MapDivider> slot;
    return slot;
}

// None (logged) when a field is missing or not a number: such a point cannot be placed.
std::optional<QOR_JumpPoint> jumpPointOf(const std::string& key, const engine::Json& value) {
    const std::string where = "jump point " + key;
    if (!value.is_object()) {
        ConfigField::logError(where, "not an object");
        return std::nullopt;
    }
    QOR_JumpPoint point;
    point.key = key;
    // Paired with the names below by position, so both arrays must keep the same order.
    float* fields[] = {&point.posX, &point.posY, &point.targetX, &point.targetY};
    const char* names[] = {"posX", "posY", "targetX", "targetY"};
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        const std::optional<std::string> text = JsonUtil::getString(&value, names[i]);
        if (!text) {
            ConfigField::logError(where, std::string(names[i]) + " is missing");
            return std::nullopt;
        }
        const std::optional<float> number = ConfigField::parseFloat(*text, where);
        if (!number) return std::nullopt;
        *fields[i] = *number;
    }
    point.from = MapUtil::getAreaType(point.posX, point.posY);
    point.jumpTo = MapUtil::getAreaType(point.targetX, point.targetY);
    return point;
}

}  // namespace

QOR_MapDivider& QOR_MapDivider::instance() {
    if (!instanceSlot()) instanceSlot() = std::make_unique<QOR_MapDivider>();
    return *instanceSlot();
}

void QOR_MapDivider::reset() {
    instanceSlot().reset();
}

void QOR_MapDivider::updateMapDivider() {
    // Filled in even for a scene without jumps, so jumps() tells "never updated" from "updated,
    // none found".
    std::vector<QOR_JumpPoint>& list = jumpList ? *jumpList : jumpList.emplace();
    list.clear();
    areas_.clear();
    const engine::Json* jumps = MapUtil::getJumps(MapUtil::heroScene());
    if (!jumps || !jumps->is_object()) return;
    for (const auto& [key, value] : jumps->items()) {
        if (auto point = jumpPointOf(key, value)) list.push_back(std::move(*point));
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        areas_[list[i].from].jumps.push_back(static_cast<std::int32_t>(i));
        // Gives a landing area without exits an entry as well, so it can be stamped once expanded
        // and later jumps into it are skipped.
        areas_.try_emplace(list[i].jumpTo);
    }
    // Every search makes at most one node per jump point and the root.
    openArea.reserve(list.size() + 1);
}

std::optional<std::vector<LinkStruct>> QOR_MapDivider::findPath(std::int32_t startA,
                                                                std::int32_t endA) {
    if (startA == endA) return std::vector<LinkStruct>{};
    // A new stamp reopens every area without touching the map. The first search uses 1, so the
    // initial 0 means not yet expanded.
    ++search_;
    openArea.clear();
    openHead = 0;
    // The root's parent of -1 ends both walks back below.
    openArea.push_back({startA, {}, -1, false});
    std::int32_t found = -1;
    while (found < 0) {
        if (openHead == openArea.size()) return std::nullopt;
        found = doFindPath(static_cast<std::int32_t>(openHead++), endA);
    }
    std::size_t hops = 0;
    for (std::int32_t node = found; openArea[node].parent >= 0; node = openArea[node].parent) {
        ++hops;
    }
    // The walk runs from goal to start, so the chain is filled from its end. For root 0, node 1
    // (parent 0) and node 2 (parent 1), two hops are counted, then node 2 goes to slot 1 and node
    // 1 to slot 0; the root is left out.
    std::vector<LinkStruct> chain(hops);
    for (std::int32_t node = found; openArea[node].parent >= 0; node = openArea[node].parent) {
        chain[--hops] = openArea[node];
    }
    return chain;
}

std::int32_t QOR_MapDivider::doFindPath(std::int32_t ls, std::int32_t endA) {
    const auto found = areas_.find(openArea[ls].curData);
    // An area no jump point leaves adds nothing.
    if (found == areas_.end() || found->second.closedIn == search_) return -1;
    // Stamped before the loop, so a jump landing in its own area is skipped. An area queued twice
    // before its expansion is dropped by the check above the second time.
    found->second.closedIn = search_;
    for (std::int32_t index : found->second.jumps) {
        const QOR_JumpPoint& jump = (*jumpList)[index];
        if (closed(jump.jumpTo)) continue;
        openArea.push_back({jump.jumpTo, jump.key, ls, jump.jumpTo == endA});
        // Stopping when the goal is created, not when it is expanded, still gives the fewest
        // jumps, because nodes are created in order of depth.
        if (jump.jumpTo == endA) return static_cast<std::int32_t>(openArea.size() - 1);
    }
    return -1;
}

const QOR_JumpPoint* QOR_MapDivider::getJumpPointData(std::string_view key) const {
    if (!jumpList) return nullptr;
    for (const QOR_JumpPoint& jump : *jumpList) {
        if (jump.key == key) return &jump;
    }
    return nullptr;
}

const QOR_JumpPoint* QOR_MapDivider::findJumpPoint(float posx, float posy) const {
    if (!jumpList) return nullptr;
    for (const QOR_JumpPoint& jump : *jumpList) {
        const float dx = jump.posX - posx;
        const float dy = jump.posY - posy;
        // Squared distances avoid a root, and the rim counts as inside. Where circles overlap, the
        // earlier point in the list wins.
        if (dx * dx + dy * dy <= jump.r_square) return &jump;
    }
    return nullptr;
}

bool QOR_MapDivider::closed(std::int32_t area) const {
    const auto found = areas_.find(area);
    return found != areas_.end() && found->second.closedIn == search_;
}
