#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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
// A loaded assembly keeps every instruction of every body, so an instruction is kept small.
class IlInstruction {
  public:
    // The targets of a switch, kept apart so that they do not widen every other instruction.
    class Targets {
      public:
        using List = std::vector<const IlInstruction*>;
        Targets() = default;
        explicit Targets(List list) : list_(std::make_unique<const List>(std::move(list))) {}
        Targets(const Targets& other)
            : list_(other.list_ ? std::make_unique<const List>(*other.list_) : nullptr) {}
        Targets& operator=(const Targets& other) {
            if (this != &other) *this = Targets(other);
            return *this;
        }
        Targets(Targets&&) noexcept = default;
        Targets& operator=(Targets&&) noexcept = default;

        std::size_t size() const { return list().size(); }
        List::const_iterator begin() const { return list().begin(); }
        List::const_iterator end() const { return list().end(); }
        const IlInstruction* operator[](std::size_t i) const { return list()[i]; }

      private:
        const List& list() const;
        std::unique_ptr<const List> list_;
    };
    using Operand =
        std::variant<std::monostate, int8_t, uint8_t, int32_t, int64_t, float, double,
                     const std::string*, const IlInstruction*, Targets, const IlTypeRef*,
                     const IlFieldRef*, const IlMethodRef*, const IlParameter*, const IlLocal*>;

    // size is that of an instruction other than a switch, whose size its targets give.
    IlInstruction(uint32_t offset, uint32_t size, CodeEx code, Operand operand)
        : offset_(offset),
          code_(static_cast<uint16_t>(code)),
          size_(static_cast<uint8_t>(size)),
          operand_(std::move(operand)) {}

    uint32_t offset() const { return offset_; }
    uint32_t size() const;
    CodeEx code() const { return static_cast<CodeEx>(code_); }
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
    uint16_t code_;
    uint8_t size_;
    const IlSequencePoint* sequencePoint_ = nullptr;
    Operand operand_;
};
