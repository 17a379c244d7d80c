/*
 * Turns a MapSpec into the bytes of one of four map layouts and notes where each section starts.
 * One routine, build, does both jobs: write keeps its bytes and offsets keeps its positions, so
 * the two agree for the same spec. The old layout is big-endian, has no version field and stores
 * links apart from vertices; the others are little-endian and interleave them.
 */
#include "MptWriter.h"

namespace mptfixture {

namespace {

class Out {
  public:
    explicit Out(bool bigEndian) : m_bigEndian(bigEndian) {}
    void u8(int v) { bytes.push_back(static_cast<std::uint8_t>(v)); }
    // The unsigned cast keeps the two's complement bits, so -7 becomes 0xFFFFFFF9 and its low two
    // bytes are written: F9 FF little-endian, FF F9 big-endian.
    void i16(int v) { put(static_cast<std::uint32_t>(v), 2); }
    void i32(std::int32_t v) { put(static_cast<std::uint32_t>(v), 4); }
    // The filler is not zero, so a reader that takes a gap for data gets 0xEEEEEEEE instead of a
    // plausible 0.
    void skip(std::size_t n) { bytes.insert(bytes.end(), n, 0xEE); }
    std::size_t size() const { return bytes.size(); }

    std::vector<std::uint8_t> bytes;

  private:
    void put(std::uint32_t v, int width) {
        for (int i = 0; i < width; ++i) {
            int shift = 8 * (m_bigEndian ? width - 1 - i : i);
            bytes.push_back(static_cast<std::uint8_t>(v >> shift));
        }
    }
    bool m_bigEndian;
};

int versionOf(Layout layout) {
    switch (layout) {
        case Layout::V4112:
            return 4112;
        case Layout::V4369:
            return 4369;
        case Layout::V4626:
            return 4626;
        case Layout::Old:
            break;
    }
    return 0;
}

std::uint8_t cellByte(const std::vector<std::vector<std::uint8_t>>& rows, int row, int column) {
    // Cells the spec leaves out count as 0, so flags and areas may be shorter than the grid. The
    // row test must come first, since it guards rows[row].
    if (row >= static_cast<int>(rows.size()) || column >= static_cast<int>(rows[row].size())) {
        return 0;
    }
    return rows[row][column];
}

void header(Out& out, const MapSpec& spec) {
    for (int v : {spec.cellWidth, spec.cellHeight, spec.gridXNum, spec.gridYNum, spec.gridWidth,
                  spec.gridHeight, spec.connectedPointY}) {
        out.i16(v);
    }
}

void grid(Out& out, const MapSpec& spec, bool twoBytes) {
    for (int row = 0; row < spec.gridYNum; ++row) {
        for (int column = 0; column < spec.gridXNum; ++column) {
            std::uint8_t flag = cellByte(spec.flags, row, column);
            std::uint8_t area = cellByte(spec.areas, row, column);
            if (twoBytes) {
                out.u8(flag);
                out.u8(area);
            } else {
                // The flag takes the low nibble and the area the high one: 0x9B and 0x64 pack to
                // 0x4B.
                out.u8((flag & 0x0F) | (area & 0x0F) << 4);
            }
        }
    }
}

void deletedSlices(Out& out, const MapSpec& spec, Offsets& at) {
    at.deletedCount = out.size();
    // An overridden count changes just this number; the real pairs still follow it.
    out.i32(spec.writtenDeletedCount.value_or(static_cast<std::int32_t>(spec.deleted.size())));
    for (auto [column, row] : spec.deleted) {
        out.i32(column);
        out.i32(row);
    }
}

Out build(const MapSpec& spec, Layout layout, Offsets& at) {
    bool old = layout == Layout::Old;
    Out out(old);
    const std::int32_t count =
        spec.writtenTriangleCount.value_or(static_cast<std::int32_t>(spec.triangles.size()));
    if (old) {
        header(out, spec);
        // The header takes 14 bytes, so the old grid starts at 54. For smallMap the triangle count
        // is then at 66, the vertices at 70, the links at 122 and the deleted count at 146.
        out.skip(40);
        at.grid = out.size();
        grid(out, spec, false);
        at.triangleCount = out.size();
        out.i32(count);
        at.firstTriangle = out.size();
        for (const Triangle& t : spec.triangles) {
            for (std::int32_t v : t.vertices) out.i32(v);
        }
        out.skip(4);
        at.firstLinks = out.size();
        for (const Triangle& t : spec.triangles) {
            for (std::int32_t link : t.links) out.i32(link);
        }
        // Recorded here as well, so that without the deleted section the offset still has a value,
        // equal to the end.
        at.deletedCount = out.size();
        if (spec.oldHasDeletedSection) deletedSlices(out, spec, at);
    } else {
        int version = versionOf(layout);
        out.i16(version);
        if (version >= 4626) out.i16(spec.tileSize);
        header(out, spec);
        at.grid = out.size();
        grid(out, spec, version >= 4369);
        at.triangleCount = out.size();
        out.i32(count);
        at.firstTriangle = out.size();
        // Each triangle is 36 bytes here, six vertex values and then three links, so the first
        // links come 24 bytes in.
        at.firstLinks = at.firstTriangle + 24;
        for (const Triangle& t : spec.triangles) {
            for (std::int32_t v : t.vertices) out.i32(v);
            for (std::int32_t link : t.links) out.i32(link);
        }
        deletedSlices(out, spec, at);
    }
    at.end = out.size();
    // The size test keeps a cut beyond the end from padding the image with zeros.
    if (spec.cutAt && *spec.cutAt < out.bytes.size()) out.bytes.resize(*spec.cutAt);
    return out;
}

}  // namespace

std::vector<std::uint8_t> write(const MapSpec& spec, Layout layout) {
    Offsets at{};
    return build(spec, layout, at).bytes;
}

Offsets offsets(const MapSpec& spec, Layout layout) {
    Offsets at{};
    build(spec, layout, at);
    return at;
}

void putInt32(std::vector<std::uint8_t>& bytes, std::size_t at, std::int32_t value, Layout layout) {
    Out out(layout == Layout::Old);
    out.i32(value);
    // Patches in place; at() throws when the value would run past the end of the image.
    for (std::size_t i = 0; i < 4; ++i) bytes.at(at + i) = out.bytes[i];
}

MapSpec smallMap() {
    MapSpec spec;
    spec.gridXNum = 4;
    spec.gridYNum = 3;
    spec.gridWidth = 120;
    spec.gridHeight = 90;
    spec.connectedPointY = -7;
    // Flags 0..11 and areas 15..4, so the one-byte layouts' nibbles are both exercised.
    for (int row = 0; row < 3; ++row) {
        spec.flags.emplace_back();
        spec.areas.emplace_back();
        for (int column = 0; column < 4; ++column) {
            spec.flags.back().push_back(static_cast<std::uint8_t>(row * 4 + column));
            spec.areas.back().push_back(static_cast<std::uint8_t>(15 - row * 4 - column));
        }
    }
    // Full bytes in the last cell: the two-byte layouts keep them, the others the low nibble.
    spec.flags[2][3] = 0x9B;
    spec.areas[2][3] = 0x64;
    // Links are indices into this list, with -1 for no neighbour. The shared diagonal is side CA
    // of triangle 0 and side AB of triangle 1.
    spec.triangles = {
        {{0, 0, 120, 0, 120, 90}, {-1, -1, 1}},
        {{0, 0, 120, 90, 0, 90}, {0, -1, -1}},
    };
    spec.deleted = {{1, 0}, {3, 2}};
    return spec;
}

}  // namespace mptfixture
