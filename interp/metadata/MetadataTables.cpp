/*
 * Gives random access to the cells of the #~ table stream, driven by two static schema lists. The
 * constructor first reads all row counts, because the width of an index column depends on the size
 * of the tables it can point to; then it computes each table's column layout and start offset,
 * with the tables lying back to back. cellOffset and cell use that layout, and decode splits the
 * coded values that cell returns. stream_ is a view, so the bytes must outlive this object.
 */
#include "interp/metadata/MetadataTables.h"

#include <string>
#include <vector>

#include "interp/metadata/IlByteReader.h"
#include "interp/metadata/IlFormatError.h"

namespace {

using Table = MetadataTables::Table;
using Coded = MetadataTables::Coded;

// Column kinds: fixed widths, heap indexes, simple table indexes and coded indexes.
enum class Kind : uint8_t { U16, U32, Str, Guid, Blob, Index, CodedIndex };

struct Column {
    Kind kind;
    uint8_t target;  // table of an Index, Coded kind of a CodedIndex
};

constexpr Column u16{Kind::U16, 0}, u32{Kind::U32, 0}, str{Kind::Str, 0}, guid{Kind::Guid, 0},
    blob{Kind::Blob, 0};
constexpr Column index(Table table) {
    return {Kind::Index, table};
}
// Stores the enum value as a plain number, which widthOf uses as a position in codedSchemas().
constexpr Column coded(Coded kind) {
    return {Kind::CodedIndex, static_cast<uint8_t>(kind)};
}

// The layout of one table. A column's place in the list is the column number that cell() takes.
struct Schema {
    const char* name;
    std::vector<Column> columns;
};

// A table's position here is its number in MetadataTables::Table, so the order must match that
// enum and no entry may be left out, not even for the unsupported Ptr tables. A row may have at
// most 10 columns, the size of the columnOffset_ and columnWidth_ arrays; the longest here have 9.
// The list is built on first use and then shared.
const std::vector<Schema>& schemas() {
    using T = MetadataTables;
    static const std::vector<Schema> all = {
        {"Module", {u16, str, guid, guid, guid}},
        {"TypeRef", {coded(Coded::ResolutionScope), str, str}},
        {"TypeDef",
         {u32, str, str, coded(Coded::TypeDefOrRef), index(T::Field), index(T::MethodDef)}},
        {"FieldPtr", {index(T::Field)}},
        {"Field", {u16, str, blob}},
        {"MethodPtr", {index(T::MethodDef)}},
        {"MethodDef", {u32, u16, u16, str, blob, index(T::Param)}},
        {"ParamPtr", {index(T::Param)}},
        {"Param", {u16, u16, str}},
        {"InterfaceImpl", {index(T::TypeDef), coded(Coded::TypeDefOrRef)}},
        {"MemberRef", {coded(Coded::MemberRefParent), str, blob}},
        {"Constant", {u16, coded(Coded::HasConstant), blob}},
        {"CustomAttribute",
         {coded(Coded::HasCustomAttribute), coded(Coded::CustomAttributeType), blob}},
        {"FieldMarshal", {coded(Coded::HasFieldMarshal), blob}},
        {"DeclSecurity", {u16, coded(Coded::HasDeclSecurity), blob}},
        {"ClassLayout", {u16, u32, index(T::TypeDef)}},
        {"FieldLayout", {u32, index(T::Field)}},
        {"StandAloneSig", {blob}},
        {"EventMap", {index(T::TypeDef), index(T::Event)}},
        {"EventPtr", {index(T::Event)}},
        {"Event", {u16, str, coded(Coded::TypeDefOrRef)}},
        {"PropertyMap", {index(T::TypeDef), index(T::Property)}},
        {"PropertyPtr", {index(T::Property)}},
        {"Property", {u16, str, blob}},
        {"MethodSemantics", {u16, index(T::MethodDef), coded(Coded::HasSemantics)}},
        {"MethodImpl",
         {index(T::TypeDef), coded(Coded::MethodDefOrRef), coded(Coded::MethodDefOrRef)}},
        {"ModuleRef", {str}},
        {"TypeSpec", {blob}},
        {"ImplMap", {u16, coded(Coded::MemberForwarded), str, index(T::ModuleRef)}},
        {"FieldRVA", {u32, index(T::Field)}},
        {"EncLog", {u32, u32}},
        {"EncMap", {u32}},
        {"Assembly", {u32, u16, u16, u16, u16, u32, blob, str, str}},
        {"AssemblyProcessor", {u32}},
        {"AssemblyOS", {u32, u32, u32}},
        {"AssemblyRef", {u16, u16, u16, u16, u32, blob, str, str, blob}},
        {"AssemblyRefProcessor", {u32, index(T::AssemblyRef)}},
        {"AssemblyRefOS", {u32, u32, u32, index(T::AssemblyRef)}},
        {"File", {u32, str, blob}},
        {"ExportedType", {u32, u32, str, str, coded(Coded::Implementation)}},
        {"ManifestResource", {u32, u32, str, coded(Coded::Implementation)}},
        {"NestedClass", {index(T::TypeDef), index(T::TypeDef)}},
        {"GenericParam", {u16, u16, coded(Coded::TypeOrMethodDef), str}},
        {"MethodSpec", {coded(Coded::MethodDefOrRef), blob}},
        {"GenericParamConstraint", {index(T::GenericParam), coded(Coded::TypeDefOrRef)}},
    };
    return all;
}

// Lies outside the range of real table numbers, so it must be tested for before a value from
// CodedSchema::tables indexes rows_.
constexpr int kNoTable = 0xFF;

// Describes a coded index: the low tagBits bits select an entry of tables, and the bits above them
// are the row number.
struct CodedSchema {
    const char* name;
    uint8_t tagBits;
    std::vector<int> tables;  // by tag; kNoTable for unused tags
};

// The order must match the enum Coded, whose values index this list. Within an entry, the position
// of a table is its tag, so TypeRef as the second table of TypeDefOrRef has tag 1.
const std::vector<CodedSchema>& codedSchemas() {
    using T = MetadataTables;
    static const std::vector<CodedSchema> all = {
        {"TypeDefOrRef", 2, {T::TypeDef, T::TypeRef, T::TypeSpec}},
        {"HasConstant", 2, {T::Field, T::Param, T::Property}},
        {"HasCustomAttribute", 5, {T::MethodDef,        T::Field,        T::TypeRef,
                                   T::TypeDef,          T::Param,        T::InterfaceImpl,
                                   T::MemberRef,        T::Module,       T::DeclSecurity,
                                   T::Property,         T::Event,        T::StandAloneSig,
                                   T::ModuleRef,        T::TypeSpec,     T::Assembly,
                                   T::AssemblyRef,      T::File,         T::ExportedType,
                                   T::ManifestResource, T::GenericParam, T::GenericParamConstraint,
                                   T::MethodSpec}},
        {"HasFieldMarshal", 1, {T::Field, T::Param}},
        {"HasDeclSecurity", 2, {T::TypeDef, T::MethodDef, T::Assembly}},
        {"MemberRefParent", 3, {T::TypeDef, T::TypeRef, T::ModuleRef, T::MethodDef, T::TypeSpec}},
        {"HasSemantics", 1, {T::Event, T::Property}},
        {"MethodDefOrRef", 1, {T::MethodDef, T::MemberRef}},
        {"MemberForwarded", 1, {T::Field, T::MethodDef}},
        {"Implementation", 2, {T::File, T::AssemblyRef, T::ExportedType}},
        {"CustomAttributeType", 3, {kNoTable, kNoTable, T::MethodDef, T::MemberRef, kNoTable}},
        {"ResolutionScope", 2, {T::Module, T::ModuleRef, T::AssemblyRef, T::TypeRef}},
        {"TypeOrMethodDef", 1, {T::TypeDef, T::MethodDef}},
    };
    return all;
}

}  // namespace

// Accepts any value, so error messages can name a table number that is itself out of range. The
// names are literals and stay valid for the life of the program.
const char* MetadataTables::tableName(Table table) {
    return table < kTableCount ? schemas()[table].name : "unknown table";
}

MetadataTables::MetadataTables(std::span<const uint8_t> stream) : stream_(stream) {
    IlByteReader header(stream, "bad assembly: #~ table stream");
    header.skip(6);  // reserved, versions
    uint8_t heapSizes = header.u8();
    header.skip(1);
    uint64_t valid = header.u64();
    header.skip(8);  // sorted
    // Bit n of valid marks table n as present, and only present tables have a count, in ascending
    // order. With valid = 0x05 two counts follow, for Module and TypeDef. All 64 bits are looked
    // at because an unknown table has no known row size, so the data after it could not be
    // located.
    for (int table = 0; table < 64; ++table) {
        if ((valid >> table & 1) == 0) continue;
        if (table >= kTableCount)
            header.fail("unknown table " + std::to_string(table) + " present");
        rows_[table] = header.u32();
        if (rows_[table] > 0x00FFFFFF)
            header.fail(std::string(tableName(static_cast<Table>(table))) + " row count " +
                        std::to_string(rows_[table]) + " exceeds a token's row field");
    }
    // The extra word lies between the row counts and the first table, so it must be skipped before
    // the table start is taken from header.position().
    if (heapSizes & 0x40) header.skip(4);  // extra data word
    // These tables would put a level of indirection between a row number and the real row, which
    // cell() does not resolve. One that is marked present but has no rows passes.
    for (int ptr : {FieldPtr, MethodPtr, ParamPtr, EventPtr, PropertyPtr}) {
        if (rows_[ptr])
            header.fail(std::string(tableName(static_cast<Table>(ptr))) +
                        " indirection tables are not supported");
    }

    // Width in bytes of a column in this particular stream. It reads rows_, so it may run only
    // after every row count is in.
    auto widthOf = [&](const Column& column) -> uint8_t {
        switch (column.kind) {
            case Kind::U16:
                return 2;
            case Kind::U32:
                return 4;
            case Kind::Str:
                return heapSizes & 0x01 ? 4 : 2;
            case Kind::Guid:
                return heapSizes & 0x02 ? 4 : 2;
            case Kind::Blob:
                return heapSizes & 0x04 ? 4 : 2;
            case Kind::Index:
                // A table of 65535 rows still fits a two-byte index; 65536 rows need four bytes.
                return rows_[column.target] < 0x10000 ? 2 : 4;
            case Kind::CodedIndex: {
                const auto& schema = codedSchemas()[column.target];
                uint32_t largest = 0;
                // The largest possible target decides for the whole column, even if the cells
                // point only to small tables.
                for (int table : schema.tables)
                    if (table != kNoTable) largest = std::max(largest, rows_[table]);
                // The tag uses up part of the 16 bits. TypeDefOrRef has a 2-bit tag, which leaves
                // 14 bits for the row: up to 16383 rows take two bytes, 16384 take four.
                return largest < (1u << (16 - schema.tagBits)) ? 2 : 4;
            }
        }
        return 0;
    };

    size_t offset = header.position();
    // Absent tables get a layout too; with zero rows they take no space and do not move offset.
    for (int table = 0; table < kTableCount; ++table) {
        const auto& schema = schemas()[table];
        uint32_t rowSize = 0;
        columnCount_[table] = static_cast<uint8_t>(schema.columns.size());
        for (size_t c = 0; c < schema.columns.size(); ++c) {
            // Fits a byte: with 9 columns of at most 4 bytes, no row is longer than 36.
            columnOffset_[table][c] = static_cast<uint8_t>(rowSize);
            columnWidth_[table][c] = widthOf(schema.columns[c]);
            rowSize += columnWidth_[table][c];
        }
        rowSize_[table] = rowSize;
        tableOffset_[table] = offset;
        uint64_t bytes = static_cast<uint64_t>(rowSize) * rows_[table];
        // Every table must end inside the stream. This keeps offset from passing the size, so the
        // subtraction cannot wrap for the next table, and it lets cell() read stream_ without a
        // bounds check.
        if (bytes > stream.size() - offset)
            header.fail(std::string(schema.name) + " table (" + std::to_string(rows_[table]) +
                        " rows) runs past the end of the stream");
        offset += bytes;
    }
}

// The table number is tested first because the later tests index arrays with it. Row 0, the null
// reference, has no cells and is refused. For a table at offset 100 with 14-byte rows, row 3 and a
// column at offset 4 give 100 + 28 + 4 = 132.
size_t MetadataTables::cellOffset(Table table, uint32_t row, int column) const {
    if (table >= kTableCount || row == 0 || row > rows_[table] || column < 0 ||
        column >= columnCount_[table])
        throw IlFormatError(std::string("bad assembly: ") + tableName(table) + " row " +
                            std::to_string(row) + " column " + std::to_string(column) +
                            " out of range");
    return tableOffset_[table] + static_cast<size_t>(rowSize_[table]) * (row - 1) +
           columnOffset_[table][column];
}

// Reads two bytes in little-endian order, then two more for a wide column; no column is narrower
// than two. The value stays raw: a heap index, a row number or a coded index that still has to go
// through decode().
uint32_t MetadataTables::cell(Table table, uint32_t row, int column) const {
    size_t at = cellOffset(table, row, column);
    uint32_t value = stream_[at] | (stream_[at + 1] << 8);
    if (columnWidth_[table][column] == 4)
        value |= (static_cast<uint32_t>(stream_[at + 2]) << 16) |
                 (static_cast<uint32_t>(stream_[at + 3]) << 24);
    return value;
}

// For TypeDefOrRef the value 0x31 splits into tag 0x31 & 3 = 1, which is TypeRef, and row 0x31 >>
// 2 = 12.
MetadataTables::Reference MetadataTables::decode(Coded kind, uint32_t value,
                                                 const char* what) const {
    const auto& schema = codedSchemas()[static_cast<int>(kind)];
    uint32_t tag = value & ((1u << schema.tagBits) - 1);
    uint32_t row = value >> schema.tagBits;
    // A tag can exceed the list, as tag 3 does for the three tables of TypeDefOrRef, or hit an
    // unused slot. Both must be refused before the table number is used on rows_.
    if (tag >= schema.tables.size() || schema.tables[tag] == kNoTable)
        throw IlFormatError(std::string("bad assembly: ") + what + ": invalid " + schema.name +
                            " coded index tag " + std::to_string(tag));
    auto table = static_cast<Table>(schema.tables[tag]);
    // Rows count from 1, so a row equal to the row count is the last valid one.
    if (row > rows_[table])
        throw IlFormatError(std::string("bad assembly: ") + what + ": " + tableName(table) +
                            " row " + std::to_string(row) + " out of range (" +
                            std::to_string(rows_[table]) + " rows)");
    return {table, row};
}
