#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Vector2.h"
#include "world/Cell.h"
#include "world/NavMeshAgent2D.h"

// Bits of a grid cell's flags.
enum GridType { eBlock = 0, eMask = 1, eFly = 2, eSwin = 3, eSafe = 4, eMax = 5 };

// One loaded map: the cell grid with its flags and areas, the navigation triangles with their
// links, the deleted slices and the navigation agent over the triangles; and the `.mpt` reader
// and writer. Sizes and vertices are map pixels.
class MapData {
  public:
    static constexpr int LENGTH_BYTE = 1;
    static constexpr int LENGTH_INT = 4;
    static constexpr int LENGTH_SHORT = 2;
    static constexpr int POSITION_START = 0;
    static constexpr std::int32_t MPT_VERSION = 4112;
    static constexpr std::int32_t MPT_VERSION_1 = 4369;
    static constexpr std::int32_t MPT_VERSION_2 = 4626;
    // Edge of a navigation block in map pixels.
    static constexpr int NAV_BLOCK_SIZE = 100;

    MapData() = default;
    MapData(MapData&&) noexcept = default;
    MapData& operator=(MapData&&) noexcept = default;

    // Reads a whole file image, choosing the layout by its first two bytes. False when the file
    // was not read to its end: a versioned file keeps every value, row, triangle and slice read
    // before the fault (logged), and its navigation agent once its triangles were begun; an
    // old-layout file that runs short changes nothing. Links are kept as read.
    bool read(std::span<const std::uint8_t> bytes, bool isreset);
    // Reads a versioned-layout file image.
    bool load(std::span<const std::uint8_t> bytes);
    // Writes the layout of getCurVersion(). Triangles are taken in world units and stored in map
    // pixels. The file is replaced whole; false (logged) when it could not be written.
    bool save(const std::string& path) const;
    static std::int16_t getCurVersion() { return static_cast<std::int16_t>(MPT_VERSION_2); }
    // Remeasures the map constants from this map.
    void rest() const;

    // -1 outside the grid.
    int getFlag(int px, int py) const;
    int getAreaFlag(int px, int py) const;
    // Ignored outside the grid.
    void setFlag(int px, int py, int flag);
    void setAreaFlag(int px, int py, int flag);
    bool isWalk(int px, int py) const;
    // A world point, truncated toward zero to its cell.
    bool isWalk(engine::Vector2 pos) const;
    // True for every bit outside the grid.
    bool hasMask(int px, int py, int mask) const;
    bool isDelImg(int posx, int posy) const;
    // Whether a cell's link names a cell of this map; a side linked to anything else is a wall.
    bool namesCell(int link) const {
        return link >= 0 && static_cast<std::size_t>(link) < cellVector.size();
    }

    // Big-endian primitives of the old layout. readData reads length bytes at the first cursor
    // (isPre) or the second and advances it; lengths 1, 2 and 4 give an unsigned byte, a signed
    // 16-bit and a signed 32-bit value, others 0. Throws std::out_of_range past the end.
    engine::Vector2 getVec(std::span<const std::uint8_t> bytes);
    int readData(std::span<const std::uint8_t> bytes, int length, bool isPre);

    std::vector<std::vector<std::int32_t>> areaData;
    std::int32_t cellHeight = 0;
    std::int32_t cellWidth = 0;
    std::int32_t connectedPointY = 0;
    std::vector<engine::Vector2> delList;
    std::vector<std::vector<std::int32_t>> gridData;
    std::int32_t gridHeight = 0;
    std::int32_t gridWidth = 0;
    std::int32_t gridXNum = 0;
    std::int32_t gridYNum = 0;
    std::int32_t tileSize = 256;
    std::int32_t mapId = 0;
    // Built over cellVector, whose storage it points into; rebuilt with it.
    std::unique_ptr<NavMeshAgent2D> nav;
    int position = POSITION_START;
    int position2 = POSITION_START;
    std::vector<std::uint8_t> tReadByte;
    std::vector<Cell> cellVector;

  private:
    bool readOldLayout(std::span<const std::uint8_t> bytes, bool isreset);
    void parseOldLayout(std::span<const std::uint8_t> bytes, bool isreset);
    void buildNav();
    void applyHeader(std::int32_t slice, const std::int32_t (&header)[7]);
};
