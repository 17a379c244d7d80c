/*
 * Turns a Mono symbol file into sorted pairs of method token and sequence points. The constructor
 * checks the header and its GUID, fills documents_ from the source table, then calls readLines for
 * each method row and sorts the result. That order matters: readLines decodes with program_ from
 * the header and resolves file numbers through document(), which needs documents_ complete. bytes_
 * is only a view, so the buffer must stay alive while the constructor runs.
 */
#include "interp/metadata/MdbSymbolReader.h"

#include <algorithm>

#include "interp/metadata/IlByteReader.h"
#include "interp/metadata/IlFormatError.h"
#include "interp/metadata/IlModule.h"

namespace {

constexpr uint64_t kMagic = 0x45E82623FD7FA614ull;
constexpr int32_t kMajorVersion = 50;
// readLines drops rows with this line number, just as it drops rows emitted while the hidden
// switch is on.
constexpr int32_t kHiddenLine = 0xFEEFEE;
constexpr uint32_t kColumnsIncluded = 2;
constexpr uint32_t kEndInfoIncluded = 4;
const char* const kWhat = "bad symbol file";

struct Offsets {
    uint32_t sourceCount, sourceTable, methodCount, methodTable;
};

// One row emitted by a line program. file stays a raw 1-based source number until readLines has
// decided that the row is kept.
struct Row {
    uint32_t offset;
    int32_t line;
    uint32_t file;
};

}  // namespace

// Builds the value from byte 7 down to byte 0, so the file's byte order is little-endian on any
// host. Input shorter than eight bytes gives false instead of an exception, which lets callers
// probe arbitrary data.
bool MdbSymbolReader::hasSignature(std::span<const uint8_t> bytes) {
    if (bytes.size() < 8) return false;
    uint64_t magic = 0;
    for (int i = 7; i >= 0; --i) magic = (magic << 8) | bytes[i];
    return magic == kMagic;
}

MdbSymbolReader::MdbSymbolReader(const IlModule& module, std::span<const uint8_t> bytes)
    : bytes_(bytes) {
    IlByteReader header(bytes, kWhat);
    if (header.u64() != kMagic) header.fail("not a Mono symbol file");
    auto major = static_cast<int32_t>(header.u32());
    header.skip(4);  // minor version
    if (major != kMajorVersion) header.fail("unsupported version " + std::to_string(major));
    auto guid = header.bytes(16);
    if (!std::equal(guid.begin(), guid.end(), module.mvid().begin()))
        header.fail("it belongs to another build of the module (GUID differs)");
    header.skip(4 * 6);  // total size, data section, compile units
    Offsets offsets{};
    offsets.sourceCount = header.u32();
    offsets.sourceTable = header.u32();
    header.skip(4);
    offsets.methodCount = header.u32();
    offsets.methodTable = header.u32();
    header.skip(4 * 5);  // method table size, types, anonymous scopes
    program_.lineBase = static_cast<int32_t>(header.u32());
    program_.lineRange = static_cast<int32_t>(header.u32());
    program_.opcodeBase = static_cast<int32_t>(header.u32());
    // lineRange is a divisor in readLines, so zero must not get through. The cap of 255 keeps 255
    // - opcodeBase from going negative.
    if (program_.lineRange <= 0 || program_.opcodeBase < 1 || program_.opcodeBase > 255)
        header.fail("bad line-number program parameters");

    IlByteReader sources(bytes, std::string(kWhat) + ": source table");
    sources.seek(offsets.sourceTable);
    // Each source row takes 8 bytes. Dividing the remaining size, rather than multiplying the
    // count, keeps a huge count from wrapping past the check.
    if (offsets.sourceCount > sources.remaining() / 8) sources.fail("source count past the end");
    for (uint32_t i = 0; i < offsets.sourceCount; ++i) {
        uint32_t index = sources.u32();
        uint32_t dataOffset = sources.u32();
        // Indexes must run 1, 2, 3 and so on without gaps, because document() finds a source by
        // position, at index - 1.
        if (index != i + 1)
            sources.fail("source entry " + std::to_string(i) + " has index " +
                         std::to_string(index));
        IlByteReader entry(bytes, std::string(kWhat) + ": source entry " + std::to_string(index));
        entry.seek(dataOffset);
        auto name = entry.bytes(entry.leb128());
        documents_.push_back(std::make_unique<IlDocument>(std::string(name.begin(), name.end())));
    }

    IlByteReader methods(bytes, std::string(kWhat) + ": method table");
    methods.seek(offsets.methodTable);
    if (offsets.methodCount > methods.remaining() / 12) methods.fail("method count past the end");
    for (uint32_t i = 0; i < offsets.methodCount; ++i) {
        uint32_t token = methods.u32();
        uint32_t dataOffset = methods.u32();
        uint32_t lineOffset = methods.u32();
        // The top byte of a token is its table number and 0x06 is MethodDef: 0x06000012 passes as
        // method row 18.
        if ((token >> 24) != 0x06)
            methods.fail("entry " + std::to_string(i) + " has no method token");
        IlByteReader data(bytes,
                          std::string(kWhat) + ": method " + std::to_string(token & 0xFFFFFF));
        data.seek(dataOffset);
        // These values have variable length, so each must be decoded to find where the flags
        // start.
        for (int skip = 0; skip < 6; ++skip) data.leb128();  // unit, locals, namespace, blocks...
        uint32_t flags = data.leb128();
        methods_.emplace_back(token, readLines(token, lineOffset, flags & kColumnsIncluded,
                                               flags & kEndInfoIncluded));
    }
    // Sorting also brings equal tokens together, which adjacent_find needs to detect a method
    // listed twice.
    std::sort(methods_.begin(), methods_.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    auto duplicate =
        std::adjacent_find(methods_.begin(), methods_.end(),
                           [](const auto& a, const auto& b) { return a.first == b.first; });
    if (duplicate != methods_.end())
        throw IlFormatError(std::string(kWhat) + ": method " +
                            std::to_string(duplicate->first & 0xFFFFFF) + " listed twice");
}

// Source numbers are 1-based, so 0 is rejected along with numbers past the table. The token only
// serves the error text.
const IlDocument* MdbSymbolReader::document(uint32_t index, uint32_t token) const {
    if (index == 0 || index > documents_.size())
        throw IlFormatError(std::string(kWhat) + ": method " + std::to_string(token & 0xFFFFFF) +
                            " names source " + std::to_string(index) + " of " +
                            std::to_string(documents_.size()));
    return documents_[index - 1].get();
}

// Runs one method's line program, then reads the per-row tables that follow it. Those tables have
// an entry for every emitted row, hidden ones included, so rows are filtered only after the
// columns have been matched up.
std::vector<IlSequencePoint> MdbSymbolReader::readLines(uint32_t token, uint32_t offset,
                                                        bool columns, bool endInfo) const {
    IlByteReader in(bytes_, std::string(kWhat) + ": line numbers of method " +
                                std::to_string(token & 0xFFFFFF));
    in.seek(offset);
    std::vector<Row> rows;
    std::vector<bool> hiddenRows;
    uint32_t file = 1, address = 0;
    uint32_t line = 1;  // unsigned: damaged deltas wrap instead of overflowing
    bool hidden = false;
    auto emit = [&] {
        rows.push_back({address, static_cast<int32_t>(line), file});
        hiddenRows.push_back(hidden);
    };
    for (bool done = false; !done;) {
        uint8_t opcode = in.u8();
        if (opcode == 0) {
            uint8_t size = in.u8();
            if (size == 0) in.fail("empty extended opcode");
            // size counts the extended opcode byte itself, so a bare end opcode has size 1.
            size_t end = in.position() + size;
            uint8_t extended = in.u8();
            if (extended == 1) {
                done = true;
            } else if (extended == 0x40) {
                hidden = !hidden;
            } else if (extended < 0x40 || extended > 0x7F) {
                in.fail("unknown extended opcode " + std::to_string(extended));
            }
            // Skips any payload, including that of the accepted but ignored opcodes 0x41 to 0x7F.
            // After the end opcode it leaves the cursor at the column table.
            in.seek(end);
        } else if (opcode < program_.opcodeBase) {
            switch (opcode) {
                case 1:
                    emit();
                    break;
                case 2:
                    address += in.leb128();
                    break;
                // The writer stores signed deltas as plain LEB128 of their 32-bit pattern.
                case 3:
                    line += in.leb128();
                    break;
                case 4:
                    file = in.leb128();
                    break;
                case 5:
                    in.leb128();
                    break;  // column
                case 6:
                case 7:
                    break;
                case 8:
                    // Advances the address as far as special opcode 255 would, but emits no row
                    // and leaves the line alone. With opcodeBase 9 and lineRange 8 that is 246 / 8
                    // = 30.
                    address += (255 - program_.opcodeBase) / program_.lineRange;
                    break;
                default:
                    in.fail("unknown standard opcode " + std::to_string(opcode));
            }
        } else {
            // A special opcode packs an address step and a line step into one byte and emits a
            // row. With opcodeBase 9, lineRange 8 and lineBase -1, opcode 30 gives 21: the address
            // moves by 21 / 8 = 2 and the line by -1 + 21 % 8 = 4.
            int32_t adjusted = opcode - program_.opcodeBase;
            address += adjusted / program_.lineRange;
            line += static_cast<uint32_t>(program_.lineBase) +
                    static_cast<uint32_t>(adjusted % program_.lineRange);
            emit();
        }
    }
    // Without a column table every point gets column 0.
    std::vector<int32_t> columnOf(rows.size(), 0);
    if (columns)
        for (auto& column : columnOf) column = static_cast<int32_t>(in.leb128());
    if (endInfo)
        for (size_t i = 0; i < rows.size(); ++i) in.leb128(), in.leb128();

    // Hidden rows mark compiler-made code without a source line of its own.
    std::vector<IlSequencePoint> points;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Skipping comes before the document() call, so a hidden row's source number is never
        // checked.
        if (hiddenRows[i] || rows[i].line == kHiddenLine) continue;
        points.emplace_back(rows[i].offset, document(rows[i].file, token), rows[i].line,
                            columnOf[i]);
    }
    return points;
}
