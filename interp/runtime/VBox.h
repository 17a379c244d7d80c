#pragma once

#include <cstdint>
#include <memory>

#include "interp/runtime/HostObject.h"
#include "interp/runtime/NumberType.h"

// A mutable number of interpreted code: one value in one stack kind, and the native type it
// stands for. Boxes are shared by reference and recycled through ValueOnStack's pool; arithmetic
// changes the left operand in place. Two-operand operations read the right operand's field of
// this box's kind.
class VBox {
  public:
    int32_t refcount = 0;
    NumberOnStack typeStack;
    NumberType type;
    int32_t v32 = 0;
    int64_t v64 = 0;
    double vDF = 0;

    VBox(NumberOnStack typeStack, NumberType type) : typeStack(typeStack), type(type) {}

    // The stack kind that holds a number type (Int32 for the types without a box).
    static NumberOnStack stackKindOf(NumberType type);

    std::shared_ptr<VBox> Clone() const;
    // Takes value's value into this box's kind; the number type stays.
    void Set(const VBox& value);
    // Takes a host object's value; overflow, refused-cast and format failures leave the box as
    // it was.
    void SetDirect(const HostObject& value);
    HostObject BoxStack() const;
    // Null for the types that have no box.
    HostObject BoxDefine() const;

    void And(const VBox& right);
    void Or(const VBox& right);
    void Xor(const VBox& right);
    void Add(const VBox& right);
    void Sub(const VBox& right);
    void Mul(const VBox& right);
    // Integer division by 0 gives 0, remainder by 0 keeps the dividend: nothing is raised.
    void Div(const VBox& right);
    void Mod(const VBox& right);
    void Not();
    void Neg();
    std::shared_ptr<VBox> Mod_New(const VBox& right) const;

    bool logic_eq(const VBox& right) const;
    bool logic_ne(const VBox& right) const;
    bool logic_ne_Un(const VBox& right) const;
    bool logic_ge(const VBox& right) const;
    bool logic_ge_Un(const VBox& right) const;
    bool logic_le(const VBox& right) const;
    bool logic_le_Un(const VBox& right) const;
    bool logic_gt(const VBox& right) const;
    bool logic_gt_Un(const VBox& right) const;
    bool logic_lt(const VBox& right) const;
    bool logic_lt_Un(const VBox& right) const;

    bool ToBool() const;
    char16_t ToChar() const;
    uint8_t ToByte() const;
    int8_t ToSByte() const;
    int16_t ToInt16() const;
    uint16_t ToUInt16() const;
    int32_t ToInt() const;
    uint32_t ToUInt() const;
    int64_t ToInt64() const;
    uint64_t ToUInt64() const;
    float ToFloat() const;
    double ToDouble() const;

  private:
    template <typename Op>
    void integerOp(const VBox& right, Op op);
    template <typename Compare>
    bool compare(const VBox& right, Compare compare, bool unordered) const;
    template <typename Compare>
    bool compareUnsigned(const VBox& right, Compare compare) const;
};
