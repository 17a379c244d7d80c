#pragma once

#include <cstdint>

class IlTypeRef;

// One exception-handling clause of a body. Ends are exclusive offsets (the first instruction
// after the range, or the code size).
class IlExceptionClause {
  public:
    enum class Kind : uint8_t { Catch, Filter, Finally, Fault };

    struct Ranges {
        uint32_t tryStart, tryEnd, handlerStart, handlerEnd;
    };

    IlExceptionClause(Kind kind, Ranges ranges, const IlTypeRef* catchType, uint32_t filterStart)
        : kind_(kind), ranges_(ranges), catchType_(catchType), filterStart_(filterStart) {}

    Kind kind() const { return kind_; }
    uint32_t tryStart() const { return ranges_.tryStart; }
    uint32_t tryEnd() const { return ranges_.tryEnd; }
    uint32_t handlerStart() const { return ranges_.handlerStart; }
    uint32_t handlerEnd() const { return ranges_.handlerEnd; }
    // Catch clauses only.
    const IlTypeRef* catchType() const { return catchType_; }
    // Filter clauses only.
    uint32_t filterStart() const { return filterStart_; }

  private:
    Kind kind_;
    Ranges ranges_;
    const IlTypeRef* catchType_;
    uint32_t filterStart_;
};
