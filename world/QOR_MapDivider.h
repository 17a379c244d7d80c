#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "world/LinkStruct.h"
#include "world/QOR_JumpPoint.h"

// The jump points of the current map and the search for the fewest jumps between two areas.
// Among equally short chains the first found wins: queue order, then the key order of the
// scene's "jump" object. Main thread; a search is not re-entrant.
class QOR_MapDivider {
  public:
    static QOR_MapDivider& instance();
    // A fresh divider (tests).
    static void reset();

    // Rebuilds the jump points for the hero's scene on the map loaded last.
    void updateMapDivider();
    // The jumps from startA to endA, first to last: empty for equal areas, none when no chain.
    std::optional<std::vector<LinkStruct>> findPath(std::int32_t startA, std::int32_t endA);
    // Null when absent; valid until the next update.
    const QOR_JumpPoint* getJumpPointData(std::string_view key) const;
    const QOR_JumpPoint* findJumpPoint(float posx, float posy) const;
    // Expands the node at `ls` in the search's node list; the index of the node that reached
    // endA, or -1.
    std::int32_t doFindPath(std::int32_t ls, std::int32_t endA);

    const std::optional<std::vector<QOR_JumpPoint>>& jumps() const { return jumpList; }

  private:
    // Every area that a jump point starts or lands in: the jump points leaving it, in list
    // order, and the search that expanded it last.
    struct Area {
        std::vector<std::int32_t> jumps;
        std::uint32_t closedIn = 0;
    };

    bool closed(std::int32_t area) const;

    // Areas expanded by the current search are those stamped with it.
    std::unordered_map<std::int32_t, Area> areas_;
    std::uint32_t search_ = 0;
    std::optional<std::vector<QOR_JumpPoint>> jumpList;
    // Every node of the search in creation order; the queue is the run from openHead on.
    std::vector<LinkStruct> openArea;
    std::size_t openHead = 0;
};
