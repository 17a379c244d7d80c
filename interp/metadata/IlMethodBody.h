#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "interp/metadata/IlExceptionClause.h"
#include "interp/metadata/IlInstruction.h"
#include "interp/metadata/IlLocal.h"
#include "interp/metadata/IlSequencePoint.h"

// A decoded method body: instructions in order, local variables, exception clauses and, once
// symbols are attached, the sequence points.
class IlMethodBody {
  public:
    uint32_t maxStack() const { return maxStack_; }
    bool initLocals() const { return initLocals_; }
    uint32_t codeSize() const { return codeSize_; }
    const std::vector<IlLocal>& variables() const { return locals_; }
    bool hasVariables() const { return !locals_.empty(); }
    const std::vector<IlInstruction>& instructions() const { return instructions_; }
    const std::vector<IlExceptionClause>& exceptionClauses() const { return clauses_; }
    bool hasExceptionClauses() const { return !clauses_.empty(); }
    const std::vector<IlSequencePoint>& sequencePoints() const { return points_; }
    // The instruction that starts at offset; null when none does.
    const IlInstruction* instructionAt(uint32_t offset) const;

  private:
    friend class IlMethodBodyReader;
    IlInstruction* instructionAt(uint32_t offset) {
        return const_cast<IlInstruction*>(std::as_const(*this).instructionAt(offset));
    }
    friend class IlModule;
    uint32_t maxStack_ = 8;
    bool initLocals_ = false;
    uint32_t codeSize_ = 0;
    std::vector<IlLocal> locals_;
    std::vector<IlInstruction> instructions_;
    std::vector<IlExceptionClause> clauses_;
    std::vector<IlSequencePoint> points_;
};
