#pragma once

#include <array>
#include <cstdint>
#include <span>

// The #~ stream: row counts, column widths and raw cell values of every metadata table.
class MetadataTables {
  public:
    enum Table : uint8_t {
        Module = 0x00,
        TypeRef = 0x01,
        TypeDef = 0x02,
        FieldPtr = 0x03,
        Field = 0x04,
        MethodPtr = 0x05,
        MethodDef = 0x06,
        ParamPtr = 0x07,
        Param = 0x08,
        InterfaceImpl = 0x09,
        MemberRef = 0x0A,
        Constant = 0x0B,
        CustomAttribute = 0x0C,
        FieldMarshal = 0x0D,
        DeclSecurity = 0x0E,
        ClassLayout = 0x0F,
        FieldLayout = 0x10,
        StandAloneSig = 0x11,
        EventMap = 0x12,
        EventPtr = 0x13,
        Event = 0x14,
        PropertyMap = 0x15,
        PropertyPtr = 0x16,
        Property = 0x17,
        MethodSemantics = 0x18,
        MethodImpl = 0x19,
        ModuleRef = 0x1A,
        TypeSpec = 0x1B,
        ImplMap = 0x1C,
        FieldRva = 0x1D,
        EncLog = 0x1E,
        EncMap = 0x1F,
        Assembly = 0x20,
        AssemblyProcessor = 0x21,
        AssemblyOs = 0x22,
        AssemblyRef = 0x23,
        AssemblyRefProcessor = 0x24,
        AssemblyRefOs = 0x25,
        File = 0x26,
        ExportedType = 0x27,
        ManifestResource = 0x28,
        NestedClass = 0x29,
        GenericParam = 0x2A,
        MethodSpec = 0x2B,
        GenericParamConstraint = 0x2C,
    };
    static constexpr int kTableCount = 0x2D;

    enum class Coded : uint8_t {
        TypeDefOrRef,
        HasConstant,
        HasCustomAttribute,
        HasFieldMarshal,
        HasDeclSecurity,
        MemberRefParent,
        HasSemantics,
        MethodDefOrRef,
        MemberForwarded,
        Implementation,
        CustomAttributeType,
        ResolutionScope,
        TypeOrMethodDef,
    };

    struct Reference {
        Table table;
        uint32_t row;  // 1-based; 0 is the null reference
    };

    // stream: the #~ bytes; heapSizes come from the stream itself. Throws IlFormatError.
    explicit MetadataTables(std::span<const uint8_t> stream);

    uint32_t rows(Table table) const { return rows_[table]; }
    // Raw value of a cell; row is 1-based and must be in range.
    uint32_t cell(Table table, uint32_t row, int column) const;
    // Offset of the cell within the stream (fixture mutation in tests).
    size_t cellOffset(Table table, uint32_t row, int column) const;
    // Splits a coded index and checks tag and row (row 0, the null reference, passes).
    Reference decode(Coded kind, uint32_t value, const char* what) const;

    static const char* tableName(Table table);

  private:
    std::array<uint32_t, kTableCount> rows_{};
    std::array<size_t, kTableCount> tableOffset_{};
    std::array<uint32_t, kTableCount> rowSize_{};
    std::array<std::array<uint8_t, 10>, kTableCount> columnOffset_{};
    std::array<std::array<uint8_t, 10>, kTableCount> columnWidth_{};
    std::array<uint8_t, kTableCount> columnCount_{};
    std::span<const uint8_t> stream_;
};
