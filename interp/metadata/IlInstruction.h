#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "interp/metadata/CodeEx.h"

class IlFieldRef;
class IlLocal;
class IlMethodRef;
class IlParameter;
class IlSequencePoint;
class IlTypeRef;

// One decoded instruction. Its operand is already a reader object: a branch target, a list of
// switch targets, a type, field or method, a parameter or local, a user string or a constant.
class IlInstruction {
  public:
    using Targets = std::vector<const IlInstruction*>;
    using Operand =
        std::variant<std::monostate, int8_t, uint8_t, int32_t, int64_t, float, double,
                     const std::string*, const IlInstruction*, Targets, const IlTypeRef*,
                     const IlFieldRef*, const IlMethodRef*, const IlParameter*, const IlLocal*>;

    IlInstruction(uint32_t offset, uint32_t size, CodeEx code, Operand operand)
        : offset_(offset), size_(size), code_(code), operand_(std::move(operand)) {}

    uint32_t offset() const { return offset_; }
    uint32_t size() const { return size_; }
    CodeEx code() const { return code_; }
    const Operand& operand() const { return operand_; }
    template <typename T>
    const T* operandAs() const {
        return std::get_if<T>(&operand_);
    }
    // Present when the symbol file gives a source position for this offset.
    const IlSequencePoint* sequencePoint() const { return sequencePoint_; }
    // "IL_001a: call System.Void Ns.T::M(System.Int32)"
    std::string toString() const;
    static std::string label(uint32_t offset);

  private:
    friend class IlMethodBodyReader;
    friend class IlModule;
    uint32_t offset_;
    uint32_t size_;
    CodeEx code_;
    Operand operand_;
    const IlSequencePoint* sequencePoint_ = nullptr;
};
