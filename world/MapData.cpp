/*
 * Turns the bytes of a map file into grid, triangles and deleted slices, writes them back and
 * answers questions about single cells. read picks one of two parsers by the first two bytes: load
 * fills this object directly and keeps what it got before a fault, while readOldLayout parses into
 * a second MapData and takes the result over only after a full parse. Once new triangles are in,
 * rest remeasures the shared map constants and buildNav makes a new agent, because the agent
 * points into cellVector. A cell outside the grid reads as -1, which hasMask and isWalk treat as
 * blocked.
 */
#include "world/MapData.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "world/QOR_MapConfig.h"
#include "world/Rounding.h"

namespace {

// A fault in the file's content (a bad count, size or link).
struct MapReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Subtracts instead of adding at and length, because that sum could wrap round for a huge length
// and pass. With 10 bytes, length 2 at byte 8 fits and length 3 does not.
bool fits(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t length) {
    return at <= bytes.size() && length <= bytes.size() - at;
}

// Checks no bounds, so callers ask fits first. The bytes 01 02 give 258 as big-endian (shifts 8
// and 0) and 513 as little-endian (shifts 0 and 8).
std::uint32_t decodeBits(std::span<const std::uint8_t> bytes, std::size_t at, int length,
                         bool bigEndian) {
    std::uint32_t value = 0;
    for (int i = 0; i < length; ++i) {
        int shift = 8 * (bigEndian ? length - 1 - i : i);
        value |= static_cast<std::uint32_t>(bytes[at + i]) << shift;
    }
    return value;
}

std::string cutShort(std::size_t wanted, std::size_t at, std::size_t size) {
    return "file cut short: " + std::to_string(wanted) + " bytes wanted at byte " +
           std::to_string(at) + " of " + std::to_string(size);
}

// Checked before anything is allocated for the counted items.
void requireRoom(std::span<const std::uint8_t> bytes, std::size_t at, long long count,
                 std::size_t width, const char* what) {
    if (count < 0) throw MapReadError(std::string("negative ") + what + " count");
    // The call with length 0 only proves that at is not past the end, so the subtraction cannot
    // wrap. Dividing the room by width avoids a product that could overflow: 100 bytes left at
    // width 36 allow 2 items.
    if (!fits(bytes, at, 0) ||
        static_cast<unsigned long long>(count) > (bytes.size() - at) / width) {
        throw MapReadError(std::string(what) + " count " + std::to_string(count) +
                           " runs past the end of the file");
    }
}

// Hands the value through so the check can sit inside an assignment; the throw comes before the
// target is changed.
std::int32_t nonNegative(std::int32_t value, const char* what) {
    if (value < 0)
        throw MapReadError(std::string("negative ") + what + " " + std::to_string(value));
    return value;
}

// Little-endian reader of the versioned layout; a read past the end throws MapReadError.
class LittleEndianCursor {
  public:
    explicit LittleEndianCursor(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::uint8_t u8() { return static_cast<std::uint8_t>(take(1)); }
    // The cast to 16 bits brings the sign back: FF FF is decoded as 65535 and returned as -1.
    std::int16_t i16() { return static_cast<std::int16_t>(take(2)); }
    std::int32_t i32() { return static_cast<std::int32_t>(take(4)); }
    std::size_t pos() const { return m_pos; }
    std::size_t remaining() const { return m_bytes.size() - m_pos; }
    // The span points into the file image and lives no longer than it. The position moves only
    // after the check, so after a failed read pos still names the byte where that read began, and
    // load logs it.
    std::span<const std::uint8_t> bytes(std::size_t length) {
        if (!fits(m_bytes, m_pos, length)) {
            throw MapReadError(cutShort(length, m_pos, m_bytes.size()));
        }
        m_pos += length;
        return m_bytes.subspan(m_pos - length, length);
    }

  private:
    std::uint32_t take(int length) {
        if (!fits(m_bytes, m_pos, length)) {
            throw MapReadError(cutShort(length, m_pos, m_bytes.size()));
        }
        std::uint32_t value = decodeBits(m_bytes, m_pos, length, false);
        m_pos += length;
        return value;
    }

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
};

// vertices holds three x, y pairs. index is the triangle's place in the file and in cellVector,
// the number by which links refer to it.
Cell makeCell(int index, const std::int32_t (&vertices)[6], const std::int32_t (&links)[3]) {
    Cell cell(engine::Vector2{static_cast<float>(vertices[0]), static_cast<float>(vertices[1])},
              engine::Vector2{static_cast<float>(vertices[2]), static_cast<float>(vertices[3])},
              engine::Vector2{static_cast<float>(vertices[4]), static_cast<float>(vertices[5])});
    cell.setIndex(index);
    // Kept as read: every user of links treats one that names no cell as a wall (namesCell).
    std::copy(std::begin(links), std::end(links), cell.links().begin());
    return cell;
}

// The fault of a failed step, or empty when it read to its end.
template <class Step>
std::string faultOf(Step step) {
    // Only content faults become text; anything else, such as std::bad_alloc, goes on to the
    // caller of load.
    try {
        step();
        return {};
    } catch (const MapReadError& e) {
        return e.what();
    }
}

// The low four bits are the flag, the high four the area: 0x35 gives flag 5 and area 3.
void splitPackedCell(std::uint8_t packed, std::int32_t& flag, std::int32_t& area) {
    flag = packed & 0x0F;
    area = packed >> 4;
}

// Appends one flag row and one area row per grid row, one byte per cell (packed) or two;
// rowBytes(length) hands over the next row's bytes or throws. `available` bounds the rows
// reserved to what the file can hold.
template <class RowBytes>
void readGrid(MapData& map, bool packed, std::size_t available, RowBytes rowBytes) {
    map.gridData.clear();
    map.areaData.clear();
    const auto columns = static_cast<std::size_t>(map.gridXNum);
    const std::size_t length = columns * (packed ? 1 : 2);
    const std::size_t rows = static_cast<std::size_t>(map.gridYNum);
    // A grid without columns has length 0 and needs no bytes, so the row count is used there and a
    // division by zero avoided. Otherwise 1000 rows of 50 bytes with 500 bytes left reserve only
    // 10.
    map.gridData.reserve(length ? std::min(rows, available / length) : rows);
    map.areaData.reserve(map.gridData.capacity());
    for (std::size_t row = 0; row < rows; ++row) {
        // Taken before anything is appended, so a row cut short adds to neither list and gridData
        // and areaData keep equal row counts.
        std::span<const std::uint8_t> in = rowBytes(length);
        std::vector<std::int32_t> flags(columns), areas(columns);
        if (packed) {
            for (std::size_t c = 0; c < columns; ++c) splitPackedCell(in[c], flags[c], areas[c]);
        } else {
            // Flag and area bytes alternate: cell 3 is at bytes 6 and 7.
            for (std::size_t c = 0; c < columns; ++c) {
                flags[c] = in[2 * c];
                areas[c] = in[2 * c + 1];
            }
        }
        map.gridData.push_back(std::move(flags));
        map.areaData.push_back(std::move(areas));
    }
}

// Serves const and non-const grids, Value being the matching pointer type. Bounds come from the
// stored rows, not from gridXNum and gridYNum, because a grid cut short by a fault has fewer rows
// than its header says.
template <class Rows>
auto* cellIn(Rows& rows, int px, int py) {
    using Value = decltype(&rows[0][0]);
    if (py < 0 || static_cast<std::size_t>(py) >= rows.size()) return Value{};
    auto& row = rows[static_cast<std::size_t>(py)];
    if (px < 0 || static_cast<std::size_t>(px) >= row.size()) return Value{};
    return &row[static_cast<std::size_t>(px)];
}

// Counterpart of LittleEndianCursor, lowest byte first. A value too wide for its field loses its
// upper bits: i16(70000) writes 4464. i16(-1) writes FF FF, which reads back as -1.
class LittleEndianWriter {
  public:
    void u8(int value) { m_bytes.push_back(static_cast<std::uint8_t>(value)); }
    void i16(int value) { put(static_cast<std::uint16_t>(value), 2); }
    void i32(int value) { put(static_cast<std::uint32_t>(value), 4); }
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

  private:
    void put(std::uint32_t value, int length) {
        for (int i = 0; i < length; ++i)
            m_bytes.push_back(static_cast<std::uint8_t>(value >> 8 * i));
    }
    std::vector<std::uint8_t> m_bytes;
};

void logSaveError(const std::string& message, const std::string& path) {
    engine::Log::error("[导出配置]序列化地图数据时出错! errorMsg:" + message +
                       "\nStackTrace:MapData::save " + path);
}

}  // namespace

// In the old layout these two bytes are the cell width, so a width below 4112 leads there. A file
// of fewer than two bytes goes there too and is refused by its first read. isreset matters only to
// the old layout.
bool MapData::read(std::span<const std::uint8_t> bytes, bool isreset) {
    // The version numbers read the same in either byte order.
    if (fits(bytes, 0, 2) &&
        static_cast<std::int16_t>(decodeBits(bytes, 0, 2, true)) >= MPT_VERSION) {
        return load(bytes);
    }
    return readOldLayout(bytes, isreset);
}

// Every size is checked before the first is assigned, so a throw leaves the header values as they
// were.
void MapData::applyHeader(std::int32_t slice, const std::int32_t (&header)[7]) {
    // Every value but the last (connectedPointY) is a size.
    bool negative = slice < 0 || std::any_of(header, header + 6, [](int v) { return v < 0; });
    if (negative) throw MapReadError("negative size in the map header");
    tileSize = slice;
    cellWidth = header[0];
    cellHeight = header[1];
    gridXNum = header[2];
    gridYNum = header[3];
    gridWidth = header[4];
    gridHeight = header[5];
    connectedPointY = header[6];
}

// Must run after cellVector has its final size: later growth could move the cells the agent points
// at.
void MapData::buildNav() {
    nav = std::make_unique<NavMeshAgent2D>(cellVector, gridWidth, gridHeight, NAV_BLOCK_SIZE,
                                           NAV_BLOCK_SIZE);
}

// A fault keeps every value, row, triangle and slice read before it.
bool MapData::load(std::span<const std::uint8_t> bytes) {
    // Three steps follow: header with grid, triangles, deleted slices. A fault in one skips those
    // after it, so a fault in the first leaves the triangles, agent and deleted slices the map had
    // before.
    LittleEndianCursor in(bytes);
    std::string fault = faultOf([&] {
        std::int32_t version = in.i16();
        // The slice size is stored from MPT_VERSION_2 on; for earlier versions it is 256 and the
        // cell width follows the version directly.
        tileSize = version >= MPT_VERSION_2 ? nonNegative(in.i16(), "slice size") : 256;
        for (std::int32_t* size :
             {&cellWidth, &cellHeight, &gridXNum, &gridYNum, &gridWidth, &gridHeight}) {
            *size = nonNegative(in.i16(), "size in the map header");
        }
        connectedPointY = in.i16();
        readGrid(*this, version < MPT_VERSION_1, in.remaining(),
                 [&](std::size_t length) { return in.bytes(length); });
    });
    if (fault.empty()) {
        // The agent goes first, since it points into the cells cleared next.
        nav.reset();
        cellVector.clear();
        fault = faultOf([&] {
            std::int32_t count = nonNegative(in.i32(), "triangle count");
            // Grown as read, so a count larger than the file allocates nothing extra.
            cellVector.reserve(std::min<std::size_t>(count, in.remaining() / 36));
            for (int i = 0; i < count; ++i) {
                std::int32_t vertices[6], links[3];
                for (std::int32_t& v : vertices) v = in.i32();
                for (std::int32_t& link : links) link = in.i32();
                cellVector.push_back(makeCell(i, vertices, links));
            }
        });
        // Outside the guarded step, so triangles read before a fault get their constants and agent
        // as well.
        rest();
        buildNav();
    }
    if (fault.empty()) {
        fault = faultOf([&] {
            std::int32_t deleted = nonNegative(in.i32(), "deleted slice count");
            // Cleared only once the count is read, so a fault in the count keeps the earlier list.
            delList.clear();
            for (int i = 0; i < deleted; ++i) {
                float column = static_cast<float>(in.i32());
                delList.push_back({column, static_cast<float>(in.i32())});
            }
        });
    }
    if (!fault.empty()) {
        engine::Log::error("读取自定义地图数据时出错! errorMsg:" + fault +
                           "\nStackTrace:MapData::load at byte " + std::to_string(in.pos()));
        return false;
    }
    engine::Log::info("read map data success!");
    return true;
}

bool MapData::readOldLayout(std::span<const std::uint8_t> bytes, bool isreset) {
    // The second object is what keeps this one unchanged on a fault. mapId is not in the file, and
    // delList must survive when the file has no deleted slices, so both are carried over.
    MapData staged;
    staged.mapId = mapId;
    staged.delList = delList;
    try {
        staged.parseOldLayout(bytes, isreset);
    } catch (const std::exception& e) {
        engine::Log::error(std::string("old-layout map file refused: ") + e.what());
        return false;
    }
    if (isreset) {
        *this = std::move(staged);
        // nav is declared before cellVector, so the move dropped the old agent before its cells
        // were replaced. The new one is built here, over this object's own vector.
        rest();
        buildNav();
    } else {
        // Without isreset the present triangles and agent stay; only header, grid and deleted
        // slices are taken over.
        std::int32_t header[7] = {staged.cellWidth,      staged.cellHeight, staged.gridXNum,
                                  staged.gridYNum,       staged.gridWidth,  staged.gridHeight,
                                  staged.connectedPointY};
        applyHeader(staged.tileSize, header);
        gridData = std::move(staged.gridData);
        areaData = std::move(staged.areaData);
        delList = std::move(staged.delList);
    }
    // A reset moved in staged's cursors, standing where the parse stopped; later readData calls
    // begin at the start again.
    position = position2 = POSITION_START;
    tReadByte.clear();
    tReadByte.shrink_to_fit();
    return true;
}

void MapData::parseOldLayout(std::span<const std::uint8_t> bytes, bool isreset) {
    std::int32_t header[7];
    for (std::int32_t& value : header) value = readData(bytes, LENGTH_SHORT, true);
    applyHeader(256, header);
    // A length of 40 returns 0 but still moves the cursor. After the 14 header bytes this puts the
    // grid at byte 54.
    readData(bytes, 40, true);

    // The row lambda below cuts its span without a check and relies on this one.
    requireRoom(bytes, position, static_cast<long long>(gridXNum) * gridYNum, 1, "grid cell");
    readGrid(*this, true, bytes.size() - position, [&](std::size_t length) {
        std::span<const std::uint8_t> row = bytes.subspan(position, length);
        position += static_cast<int>(length);
        return row;
    });

    std::int32_t count = readData(bytes, LENGTH_INT, true);
    requireRoom(bytes, position, count, 36, "triangle");
    // Vertices and links stand in two blocks with 4 bytes between, hence two cursors. With count 2
    // and position 100 the vertices fill bytes 100 to 147, the links begin at 152 and end before
    // 176.
    position2 = position + 24 * count + 4;
    if (isreset) {
        cellVector.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            std::int32_t vertices[6], links[3];
            for (std::int32_t& v : vertices) v = readData(bytes, LENGTH_INT, true);
            for (std::int32_t& link : links) link = readData(bytes, LENGTH_INT, false);
            cellVector.push_back(makeCell(i, vertices, links));
        }
    } else {
        // Steps over the unread links, so position2 stands behind them in both modes.
        position2 += 12 * count;
    }

    // A file that ends right behind the links has no deleted slices and keeps the given list. If
    // position2 is past the end, readData throws.
    if (static_cast<std::size_t>(position2) != bytes.size()) {
        position = position2;
        std::int32_t deleted = readData(bytes, LENGTH_INT, true);
        requireRoom(bytes, position, deleted, 8, "deleted slice");
        delList.clear();
        for (int i = 0; i < deleted; ++i) delList.push_back(getVec(bytes));
    }
}

// The cursor moves only after the check, so a throw leaves it in place. tReadByte keeps a copy of
// the bytes last read. FF FE as a short gives -2.
int MapData::readData(std::span<const std::uint8_t> bytes, int length, bool isPre) {
    int& cursor = isPre ? position : position2;
    if (length < 0 || cursor < 0 || !fits(bytes, static_cast<std::size_t>(cursor), length)) {
        throw std::out_of_range(cutShort(length, cursor, bytes.size()));
    }
    tReadByte.assign(bytes.begin() + cursor, bytes.begin() + cursor + length);
    std::size_t at = static_cast<std::size_t>(cursor);
    cursor += length;
    switch (length) {
        case LENGTH_BYTE:
            return bytes[at];
        case LENGTH_SHORT:
            return static_cast<std::int16_t>(decodeBits(bytes, at, 2, true));
        case LENGTH_INT:
            return static_cast<std::int32_t>(decodeBits(bytes, at, 4, true));
        default:
            return 0;
    }
}

engine::Vector2 MapData::getVec(std::span<const std::uint8_t> bytes) {
    float x = static_cast<float>(readData(bytes, LENGTH_INT, true));
    float y = static_cast<float>(readData(bytes, LENGTH_INT, true));
    return {x, y};
}

bool MapData::save(const std::string& path) const {
    LittleEndianWriter out;
    // The order must match what load reads for this version.
    for (std::int32_t value :
         {static_cast<std::int32_t>(getCurVersion()), tileSize, cellWidth, cellHeight, gridXNum,
          gridYNum, gridWidth, gridHeight, connectedPointY}) {
        out.i16(value);
    }
    for (int row = 0; row < gridYNum; ++row) {
        for (int column = 0; column < gridXNum; ++column) {
            // A cell missing from the stored rows gives -1 and is written as 255, so the file
            // still holds all the cells its header promises.
            out.u8(getFlag(column, row) & 0xFF);
            out.u8(getAreaFlag(column, row) & 0xFF);
        }
    }
    out.i32(static_cast<std::int32_t>(cellVector.size()));
    for (const Cell& cell : cellVector) {
        // A corner at x 1.25 is stored as 125. The index is not written, since load numbers
        // triangles by their order.
        for (engine::Vector2 vertex : {cell.pointA(), cell.pointB(), cell.pointC()}) {
            out.i32(truncToInt(vertex.x * 100.0f));
            out.i32(truncToInt(vertex.y * 100.0f));
        }
        for (int link : cell.links()) out.i32(link);
    }
    out.i32(static_cast<std::int32_t>(delList.size()));
    for (engine::Vector2 slice : delList) {
        // Column and row numbers, so no factor of 100.
        out.i32(truncToInt(slice.x));
        out.i32(truncToInt(slice.y));
    }

    // Replaced whole, so a failed save leaves the old map; a missing folder is not made.
    std::filesystem::path target(path);
    std::error_code error;
    // A bare file name has no parent path and skips the check. With the error_code form a folder
    // that cannot be examined counts as missing instead of throwing.
    if (target.has_parent_path() && !std::filesystem::is_directory(target.parent_path(), error)) {
        logSaveError("no folder " + target.parent_path().string(), path);
        return false;
    }
    std::string failure;
    if (!engine::AtomicFile::replace(target, out.bytes(), failure)) {
        logSaveError(failure, path);
        return false;
    }
    engine::Log::info("write map data success!");
    return true;
}

// Writes to constants shared by all maps, so the map measured last decides them.
void MapData::rest() const {
    QOR_MapConfig::updateMapData(*this);
}

int MapData::getFlag(int px, int py) const {
    const std::int32_t* cell = cellIn(gridData, px, py);
    return cell ? *cell : -1;
}

int MapData::getAreaFlag(int px, int py) const {
    const std::int32_t* cell = cellIn(areaData, px, py);
    return cell ? *cell : -1;
}

void MapData::setFlag(int px, int py, int flag) {
    if (std::int32_t* cell = cellIn(gridData, px, py)) *cell = flag;
}

void MapData::setAreaFlag(int px, int py, int flag) {
    if (std::int32_t* cell = cellIn(areaData, px, py)) *cell = flag;
}

bool MapData::isWalk(int px, int py) const {
    return !hasMask(px, py, eBlock);
}

// Divides by the shared cell size, not by this map's cellWidth in pixels, so the answer fits only
// while the constants were measured from this map.
bool MapData::isWalk(engine::Vector2 pos) const {
    return isWalk(truncToInt(pos.x / QOR_MapConfig::cellWidth),
                  truncToInt(pos.y / QOR_MapConfig::cellHeight));
}

bool MapData::hasMask(int px, int py, int mask) const {
    int flag = getFlag(px, py);
    // Shifting 32 bits by a negative or larger amount is undefined, so such a mask is answered
    // without a shift.
    if (mask < 0 || mask > 31) return flag == -1;
    // The -1 from outside the grid has every bit set, which makes isWalk false there. Flag 5 has
    // bits 0 and 2: mask 2 is true, mask 1 false.
    return ((static_cast<unsigned>(flag) >> mask) & 1u) != 0;
}

// Comparing floats exactly works for slice numbers, because float holds whole numbers exactly up
// to 16777216.
bool MapData::isDelImg(int posx, int posy) const {
    for (engine::Vector2 slice : delList) {
        if (slice.x == static_cast<float>(posx) && slice.y == static_cast<float>(posy)) return true;
    }
    return false;
}
