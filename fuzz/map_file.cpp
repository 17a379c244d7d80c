/*
 * Reads the input as a map and, if that gave navigation data, searches from each of four points to
 * each of the four, sixteen searches with a point to itself among them.
 */
#include <algorithm>

#include "fuzz/FuzzInput.h"
#include "world/MapData.h"
#include "world/NavMeshAgent2D.h"

// A `.mpt` image of any layout, then path searches across what was read.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::refusedCleanly([&] {
        MapData map;
        map.read(fuzz::bytes(data, size), true);
        if (!map.nav) return;
        // With no cells the sides become 1, so the four points stay distinct.
        const float width = static_cast<float>(std::max(1, map.gridWidth * map.cellWidth));
        const float height = static_cast<float>(std::max(1, map.gridHeight * map.cellHeight));
        const engine::Vector2 corners[] = {
            {0, 0}, {width, height}, {width / 2, height / 3}, {width / 5, height}};
        std::vector<engine::Vector2> path;
        for (const auto& from : corners)
            for (const auto& to : corners) map.nav->FindPath(from, to, path);
    });
}
