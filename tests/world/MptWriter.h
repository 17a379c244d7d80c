#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// Writes `.mpt` map file images straight from the layout tables, independently of the game's own
// writer, so the reader is tested against the format rather than against itself.
namespace mptfixture {

enum class Layout { Old, V4112, V4369, V4626 };

struct Triangle {
    std::int32_t vertices[6];  // A.x, A.y, B.x, B.y, C.x, C.y in map pixels
    std::int32_t links[3];     // AB, BC, CA
};

struct MapSpec {
    std::int16_t tileSize = 512;  // stored by version 4626 only
    std::int16_t cellWidth = 30;
    std::int16_t cellHeight = 30;
    std::int16_t gridXNum = 0;
    std::int16_t gridYNum = 0;
    std::int16_t gridWidth = 0;
    std::int16_t gridHeight = 0;
    std::int16_t connectedPointY = 0;
    // [row][column]; the one-byte layouts keep the low four bits of each.
    std::vector<std::vector<std::uint8_t>> flags;
    std::vector<std::vector<std::uint8_t>> areas;
    std::vector<Triangle> triangles;
    std::vector<std::pair<std::int32_t, std::int32_t>> deleted;
    // The old layout may end right after its links.
    bool oldHasDeletedSection = true;
    // Damage: counts written in place of the true ones, and a length to cut the image to.
    std::optional<std::int32_t> writtenTriangleCount;
    std::optional<std::int32_t> writtenDeletedCount;
    std::optional<std::size_t> cutAt;
};

// Where the sections of a written image begin (before any cut).
struct Offsets {
    std::size_t grid;
    std::size_t triangleCount;
    std::size_t firstTriangle;
    std::size_t firstLinks;  // the old layout keeps the links in their own block
    std::size_t deletedCount;
    std::size_t end;
};

std::vector<std::uint8_t> write(const MapSpec& spec, Layout layout);
Offsets offsets(const MapSpec& spec, Layout layout);
// Overwrites a 32-bit value in the layout's byte order.
void putInt32(std::vector<std::uint8_t>& bytes, std::size_t at, std::int32_t value, Layout layout);

// A small map: 4 x 3 cells of 30 pixels (120 x 90 pixels) with distinct flags (row * 4 + column)
// and areas (15 - flag) but full bytes 0x9B and 0x64 in the last cell, two
// triangles covering the map linked across their shared side, and two deleted slices.
MapSpec smallMap();

}  // namespace mptfixture
