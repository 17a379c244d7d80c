/*
 * Checks the numeric boxes of the evaluation stack: how they are made and recycled, calculated
 * with, converted, and exchanged with host values. A box has a number type and a coarser stack
 * kind; the kind decides whether v32, v64 or vDF holds the value, and the number type decides how
 * it is narrowed. Set converts from another box by wrapping or clamping, while SetDirect reads a
 * host value and throws when it does not fit. Released boxes are handed out again with their old
 * contents, so a value must be written before it is read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "interp/runtime/HostException.h"
#include "interp/runtime/VBox.h"
#include "interp/runtime/ValueOnStack.h"

namespace {

std::shared_ptr<VBox> int32Box(int32_t v) {
    auto box = ValueOnStack::MakeVBox(NumberType::INT32);
    // MakeVBox may return a recycled box, so the value is written before anyone reads it.
    box->v32 = v;
    return box;
}

std::shared_ptr<VBox> doubleBox(double v) {
    auto box = ValueOnStack::MakeVBox(NumberType::DOUBLE);
    box->vDF = v;
    return box;
}

TEST(VBoxTest, OnlyNumberTypesGetBoxesAndRecycledBoxesKeepTheirValue) {
    // Types without a stack kind give null instead of a box, so a caller with an arbitrary number
    // type has to check.
    for (NumberType none : {NumberType::IsNotNumber, NumberType::DECIMAL, NumberType::INTPTR,
                            NumberType::UINTPTR, static_cast<NumberType>(17)})
        EXPECT_EQ(ValueOnStack::MakeVBox(none), nullptr) << static_cast<int>(none);
    EXPECT_EQ(ValueOnStack::MakeVBox(NumberType::ENUM)->typeStack, NumberOnStack::Int32);
    EXPECT_EQ(ValueOnStack::MakeVBox(NumberType::UINT64)->typeStack, NumberOnStack::Int64);
    EXPECT_EQ(ValueOnStack::MakeVBox(NumberType::FLOAT)->typeStack, NumberOnStack::Double);

    auto box = int32Box(77);
    // The pointer serves only to recognise the box by address; ownership passes on with the move
    // below.
    VBox* raw = box.get();
    ValueOnStack::UnUse(std::move(box));
    // First in, first out: drain until the returned box comes back.
    std::shared_ptr<VBox> again;
    // Holding the drained boxes keeps them from being freed, so a matching address really means
    // the same box.
    std::vector<std::shared_ptr<VBox>> held;
    while ((again = ValueOnStack::MakeVBox(NumberType::INT16)).get() != raw) held.push_back(again);
    // The old value survives recycling, while the type is set anew. An INT32 box can return as
    // INT16 because both are of the Int32 kind.
    EXPECT_EQ(again->v32, 77);
    EXPECT_EQ(again->type, NumberType::INT16);
}

// Division by zero gives quotient 0 and leaves the dividend as remainder. -7 / 2 truncates towards
// zero to -3 with remainder -1. The smallest integer divided by -1 has no 32-bit result; plain C++
// division would be undefined there, but here it stays the smallest integer with remainder 0.
TEST(VBoxTest, IntegerDivisionAndRemainderNeverFail) {
    struct Case {
        int32_t a, b, quotient, remainder;
    } cases[] = {{7, 0, 0, 7},
                 {7, 2, 3, 1},
                 {-7, 2, -3, -1},
                 {std::numeric_limits<int32_t>::min(), -1, std::numeric_limits<int32_t>::min(), 0}};
    for (const Case& c : cases) {
        auto q = int32Box(c.a);
        q->Div(*int32Box(c.b));
        EXPECT_EQ(q->v32, c.quotient) << c.a << "/" << c.b;
        auto left = int32Box(c.a);
        auto r = left->Mod_New(*int32Box(c.b));
        EXPECT_EQ(r->v32, c.remainder) << c.a << "%" << c.b;
        // Div overwrites its left operand, while Mod_New returns a new box and must leave this one
        // as it was.
        EXPECT_EQ(left->v32, c.a);
    }
    auto wrap = int32Box(std::numeric_limits<int32_t>::max());
    // Addition wraps, so 2147483647 + 1 becomes -2147483648. Negating that gives the same number,
    // since +2147483648 does not fit.
    wrap->Add(*int32Box(1));
    EXPECT_EQ(wrap->v32, std::numeric_limits<int32_t>::min());
    wrap->Neg();
    EXPECT_EQ(wrap->v32, std::numeric_limits<int32_t>::min());
}

// Integers keep their low bits: 300 - 256 = 44 for BYTE and 200 - 256 = -56 for SBYTE. Going to
// UINT64, -1 widens as an unsigned 32-bit value and so becomes 4294967295. Doubles truncate and
// then saturate, with NaN giving 0; 1e300 as INT16 is clamped first, and the low sixteen bits of
// that maximum are all ones, which reads as -1.
TEST(VBoxTest, ConversionsFollowTheConvTable) {
    struct Case {
        std::shared_ptr<VBox> from;
        NumberType to;
        int64_t expected;
    } cases[] = {
        {int32Box(300), NumberType::BYTE, 44},
        {int32Box(200), NumberType::SBYTE, -56},
        {int32Box(-1), NumberType::UINT64, 4294967295},
        {doubleBox(3e9), NumberType::UINT32, static_cast<int32_t>(3000000000u)},
        {doubleBox(-1.5), NumberType::INT32, -1},
        {doubleBox(-5.0), NumberType::UINT32, 0},
        {doubleBox(NAN), NumberType::INT64, 0},
        {doubleBox(1e300), NumberType::INT64, std::numeric_limits<int64_t>::max()},
        {doubleBox(1e300), NumberType::INT16, -1},
    };
    for (const Case& c : cases) {
        auto out = ValueOnStack::Convert(*c.from, c.to);
        // The kind tells which field is valid; reading the other one could pick up a leftover
        // value.
        int64_t got = out->typeStack == NumberOnStack::Int64 ? out->v64 : out->v32;
        EXPECT_EQ(got, c.expected) << static_cast<int>(c.to);
    }
}

TEST(VBoxTest, BoxDefineGivesTheNativeTypeOfTheBox) {
    auto flag = ValueOnStack::MakeVBox(NumberType::BOOL);
    // Any nonzero value boxes as true, not just 1.
    flag->v32 = -1;
    EXPECT_EQ(flag->BoxDefine().data(), HostObject(true).data());
    auto e = ValueOnStack::MakeVBox(NumberType::ENUM);
    e->v32 = 3;
    EXPECT_EQ(e->BoxDefine().data(), HostObject(int32_t{3}).data());
    auto c = int32Box(0x10041);
    // Relabelling the box is allowed because CHAR and INT32 both live in v32. Boxing keeps the low
    // sixteen bits, so 0x10041 becomes 0x41.
    c->type = NumberType::CHAR;
    EXPECT_EQ(c->BoxDefine().data(), HostObject(char16_t{0x41}).data());
    auto big = doubleBox(1e300);
    big->type = NumberType::FLOAT;
    // 1e300 is beyond the range of a single, so narrowing at boxing time gives infinity and does
    // not throw.
    EXPECT_TRUE(std::isinf(*big->BoxDefine().get<float>()));
    EXPECT_EQ(doubleBox(-2)->BoxDefine().data(), HostObject(-2.0).data());
}

TEST(VBoxTest, SetDirectReadsHostValuesIntoTheBoxKind) {
    auto box = int32Box(0);
    // An unsigned value that fits in 32 bits keeps its bit pattern, so 4294967295 is stored as -1.
    box->SetDirect(HostObject(uint32_t{4294967295u}));
    EXPECT_EQ(box->v32, -1);
    // This is the largest double below 3. It becomes 3 because SetDirect rounds, whereas Convert
    // would truncate it to 2.
    box->SetDirect(HostObject(2.9999999999999996));
    EXPECT_EQ(box->v32, 3);
    box->SetDirect(HostObject::text("-12"));
    EXPECT_EQ(box->v32, -12);
    box->SetDirect(nullptr);
    EXPECT_EQ(box->v32, 0);

    struct Failure {
        HostObject value;
        HostErrorKind kind;
    } failures[] = {{HostObject(int64_t{1} << 40), HostErrorKind::Overflow},
                    {HostObject(NAN), HostErrorKind::Overflow},
                    {HostObject(1e30f), HostErrorKind::Overflow},
                    {HostObject::text("12x"), HostErrorKind::Format},
                    {HostObject::text("nan"), HostErrorKind::Format}};
    // The 5 is a marker: a failed SetDirect must leave the previous value in place. NaN as a
    // number counts as overflow, while the text "nan" is a format error.
    box->v32 = 5;
    for (const Failure& f : failures) {
        try {
            box->SetDirect(f.value);
            ADD_FAILURE() << f.value.toText();
        } catch (const HostException& e) {
            EXPECT_EQ(e.kind(), f.kind) << f.value.toText();
        }
        EXPECT_EQ(box->v32, 5);
    }
}

// Doubles and singles enter exactly (a single widens as it is); NaN and infinities stay.
TEST(VBoxTest, DoubleBoxesTakeFloatsWithoutLosingThem) {
    auto box = doubleBox(0);
    // The double nearest to 0.1 differs from 0.1f widened, so a detour through short decimal text
    // would fail here.
    box->SetDirect(HostObject(0.1f));
    EXPECT_EQ(box->vDF, static_cast<double>(0.1f));
    box->SetDirect(HostObject(16777216.0f));
    EXPECT_EQ(box->vDF, 16777216.0);
    box->SetDirect(HostObject(2147483648.0f));
    EXPECT_EQ(box->vDF, 2147483648.0);
    box->SetDirect(HostObject(0.1234567890123456789));
    EXPECT_EQ(box->vDF, 0.1234567890123456789);
    box->SetDirect(HostObject(NAN));
    EXPECT_TRUE(std::isnan(box->vDF));
    box->SetDirect(HostObject(std::numeric_limits<float>::infinity()));
    EXPECT_TRUE(std::isinf(box->vDF));
    box->SetDirect(HostObject(3.0e38f));
    EXPECT_EQ(box->vDF, static_cast<double>(3.0e38f));
}

// A single box holds what an IEEE single holds, rounded to nearest, whatever it is set from.
TEST(VBoxTest, SingleBoxesRoundToTheNearestSingle) {
    auto single = ValueOnStack::MakeVBox(NumberType::FLOAT);
    // 16777217 lies halfway between the singles 16777216 and 16777218, and the tie goes to the
    // even one, 16777216.
    single->SetDirect(HostObject(16777217.0));
    EXPECT_EQ(single->vDF, 16777216.0);
    single->SetDirect(HostObject(0.1));
    EXPECT_EQ(single->vDF, static_cast<double>(0.1f));
    single->SetDirect(HostObject(std::numeric_limits<float>::max()));
    EXPECT_EQ(single->vDF, static_cast<double>(std::numeric_limits<float>::max()));
    // From 2147483648 upwards singles are 256 apart, so 2147483905 rounds down by one to
    // 2147483904.
    single->Set(*doubleBox(2147483905.0));
    EXPECT_EQ(single->vDF, 2147483904.0);
    auto whole = ValueOnStack::MakeVBox(NumberType::INT64);
    whole->SetDirect(HostObject(2147483648.0f));
    EXPECT_EQ(whole->v64, 2147483648);
}

// Set converts into the receiving box's kind and leaves its number type alone.
TEST(VBoxTest, SetChangesKindNotType) {
    auto narrow = ValueOnStack::MakeVBox(NumberType::BYTE);
    auto wide = ValueOnStack::MakeVBox(NumberType::INT64);
    // Only the low 32 bits reach the narrow box, which drops the 2^32 and leaves 7.
    wide->v64 = (int64_t{1} << 32) + 7;
    narrow->Set(*wide);
    EXPECT_EQ(narrow->v32, 7);
    EXPECT_EQ(narrow->type, NumberType::BYTE);
    // A double is clamped to the 32-bit kind and not to the byte range, so a BYTE box can hold far
    // more than 255 until it is converted.
    narrow->Set(*doubleBox(1e12));
    EXPECT_EQ(narrow->v32, std::numeric_limits<int32_t>::max());
    // Here the sign is kept when widening, unlike the conversion to UINT64 above.
    wide->Set(*int32Box(-3));
    EXPECT_EQ(wide->v64, -3);
    wide->Set(*doubleBox(NAN));
    EXPECT_EQ(wide->v64, 0);
    auto real = doubleBox(0);
    real->Set(*int32Box(-2));
    EXPECT_EQ(real->vDF, -2.0);
}

TEST(VBoxTest, ComparisonsSignedUnsignedAndUnordered) {
    EXPECT_TRUE(int32Box(-1)->logic_lt(*int32Box(1)));
    // Compared as unsigned, -1 is 4294967295 and so is not below 1.
    EXPECT_FALSE(int32Box(-1)->logic_lt_Un(*int32Box(1)));
    // For doubles the _Un form also answers true when the operands cannot be ordered, so NaN
    // passes here and fails in the plain form.
    EXPECT_TRUE(doubleBox(NAN)->logic_lt_Un(*doubleBox(1)));
    EXPECT_FALSE(doubleBox(NAN)->logic_lt(*doubleBox(1)));
    EXPECT_TRUE(doubleBox(NAN)->logic_ne(*doubleBox(NAN)));
    EXPECT_FALSE(doubleBox(NAN)->logic_eq(*doubleBox(NAN)));
}

}  // namespace
