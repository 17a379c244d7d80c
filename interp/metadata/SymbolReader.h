#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "interp/metadata/IlDocument.h"
#include "interp/metadata/IlSequencePoint.h"

// Debug symbols of one module: source documents and the sequence points of each method.
class SymbolReader {
  public:
    virtual ~SymbolReader() = default;

    const std::vector<std::unique_ptr<IlDocument>>& documents() const { return documents_; }
    // The points of a method in IL-offset order; null when the file has none for it.
    const std::vector<IlSequencePoint>* sequencePoints(uint32_t methodToken) const;

  protected:
    std::vector<std::unique_ptr<IlDocument>> documents_;
    std::vector<std::pair<uint32_t, std::vector<IlSequencePoint>>> methods_;  // sorted by token
};
