/*
 * Chooses a reader by the file's signature. MDB symbols get a reader, while the two recognised
 * program database formats and anything else end in an IlFormatError, so the result is never null.
 */
#include "interp/metadata/SymbolReaderProvider.h"

#include <algorithm>
#include <cstring>

#include "interp/metadata/IlFormatError.h"
#include "interp/metadata/MdbSymbolReader.h"

namespace {

// A file shorter than the prefix, an empty one included, does not match.
bool startsWith(std::span<const uint8_t> bytes, const char* prefix) {
    size_t length = strlen(prefix);
    return bytes.size() >= length && std::equal(prefix, prefix + length, bytes.begin());
}

}  // namespace

std::unique_ptr<SymbolReader> SymbolReaderProvider::getSymbolReader(
    const IlModule& module, std::span<const uint8_t> symbols) const {
    if (MdbSymbolReader::hasSignature(symbols))
        return std::make_unique<MdbSymbolReader>(module, symbols);
    if (startsWith(symbols, "BSJB"))
        throw IlFormatError("unsupported symbol file: portable program database");
    if (startsWith(symbols, "Microsoft C/C++ MSF 7.00"))
        throw IlFormatError("unsupported symbol file: Windows program database");
    throw IlFormatError("unknown symbol file format");
}
