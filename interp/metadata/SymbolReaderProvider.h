#pragma once

#include <cstdint>
#include <memory>
#include <span>

class IlModule;
class SymbolReader;

// Picks the symbol reader for a file from its signature.
class SymbolReaderProvider {
  public:
    virtual ~SymbolReaderProvider() = default;
    // Throws IlFormatError for unknown or unsupported formats and for damaged files.
    virtual std::unique_ptr<SymbolReader> getSymbolReader(const IlModule& module,
                                                          std::span<const uint8_t> symbols) const;
};
