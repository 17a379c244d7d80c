#pragma once

#include <cstdint>
#include <span>

#include "interp/metadata/SymbolReader.h"

class IlModule;

// Reader of the symbol files that the Mono compiler writes beside an assembly (".mdb"): a
// header with the module's GUID, a source table, a method table and one line-number program
// per method.
class MdbSymbolReader : public SymbolReader {
  public:
    static bool hasSignature(std::span<const uint8_t> bytes);
    // Throws IlFormatError when the file is damaged or belongs to another build of the module.
    MdbSymbolReader(const IlModule& module, std::span<const uint8_t> bytes);

  private:
    struct LineProgram {
        int32_t lineBase = 0;
        int32_t lineRange = 0;
        int32_t opcodeBase = 0;
    };

    std::vector<IlSequencePoint> readLines(uint32_t token, uint32_t offset, bool columns,
                                           bool endInfo) const;
    const IlDocument* document(uint32_t index, uint32_t token) const;

    std::span<const uint8_t> bytes_;
    LineProgram program_;
};
