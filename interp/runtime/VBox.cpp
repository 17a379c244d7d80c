/*
 * Does the arithmetic, comparison and conversion of interpreted numbers. typeStack picks which of
 * v32, v64 and vDF holds the value, while type says which native type it stands for; unsigned
 * types live as bit patterns in the signed fields and are reinterpreted on the way out. Host
 * objects enter through SetDirect and leave through BoxStack or BoxDefine. Operators read the
 * right operand's field of the left one's kind without converting, so a right operand of another
 * kind has to be converted first.
 */
#include "interp/runtime/VBox.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "interp/runtime/HostException.h"
#include "interp/runtime/NumberConversions.h"
#include "interp/runtime/ValueOnStack.h"

namespace {

using NC = NumberConversions;

[[noreturn]] void overflow() {
    throw HostException(HostErrorKind::Overflow, "Value was either too large or too small.");
}

// A double rounded to a number of significant decimal digits, as the decimal conversion does.
double roundedTo(double d, int digits) {
    // %e prints one digit before the point, hence digits - 1. With 15 digits, 2.9999999999999996
    // prints as 3.00000000000000e+00 and reads back as 3, so a later trunc gives 3, not 2.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, d);
    return std::strtod(buffer, nullptr);
}

// Reads the whole text as one number, after dropping outer spaces, or raises a Format error. Empty
// text and numbers beyond a double's range fail the same way.
double textNumber(const std::string& text) {
    std::string_view s = text;
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    // from_chars does not accept a leading plus sign, so it is removed here.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double d = 0;
    // from_chars would accept inf and nan; asking for a digit or point at the end refuses them.
    bool numeric =
        !s.empty() && (std::isdigit(static_cast<unsigned char>(s.back())) || s.back() == '.');
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), d);
    // The test of end refuses text such as 12x4, where parsing stops at the x.
    if (!numeric || error != std::errc() || end != s.data() + s.size())
        throw HostException(HostErrorKind::Format, "Input string was not in a correct format.");
    return d;
}

// The integral reading of a host object through the decimal conversion: integers exactly,
// floats rounded to 7 and doubles to 15 digits then truncated; no reading for NaN, infinities
// and magnitudes no decimal holds.
struct IntegralVisitor {
    // An empty host object counts as 0, and so does null text below.
    __int128 operator()(std::monostate) const { return 0; }
    __int128 operator()(bool b) const { return b ? 1 : 0; }
    __int128 operator()(float f) const {
        if (!std::isfinite(f) || std::fabs(f) >= std::ldexp(1.0f, 64)) overflow();
        return static_cast<__int128>(std::trunc(f));
    }
    __int128 operator()(double d) const { return ofReal(d, 15); }
    // Text is read as a double first. 17 digits restore a double exactly, so the rounding changes
    // nothing and "2.7" becomes 2 by truncation alone.
    __int128 operator()(const HostObject::Text& t) const {
        return t ? ofReal(textNumber(*t), 17) : 0;
    }
    __int128 operator()(const HostEnum& e) const { return e.value; }
    static __int128 ofReal(double d, int digits) {
        if (!std::isfinite(d)) overflow();
        double r = std::trunc(roundedTo(d, digits));
        // From a magnitude of 2^64 on, no 64-bit target could take the value; the bound also keeps
        // the cast to __int128 defined.
        if (std::fabs(r) >= std::ldexp(1.0, 64)) overflow();
        return static_cast<__int128>(r);
    }
    // Catches the alternatives without an overload of their own: integers pass unchanged, other
    // types are refused at run time. The visitor has to compile for every alternative, so the
    // choice is made with if constexpr.
    template <typename T>
    __int128 operator()(const T& v) const {
        if constexpr (std::is_integral_v<T>) {
            return v;
        } else {
            throw HostException(HostErrorKind::InvalidCast,
                                "Object cannot be converted to a number.");
        }
    }
};

__int128 integralOf(const HostObject& value) {
    return std::visit(IntegralVisitor{}, value.data());
}

// The comparison is made in __int128, where both int64_t and uint64_t fit, so a large uint64_t is
// not mistaken for a negative number. For int32_t, 2147483648 raises Overflow.
template <typename T>
T checkedIntegral(const HostObject& value) {
    __int128 i = integralOf(value);
    if (i < std::numeric_limits<T>::min() || i > std::numeric_limits<T>::max()) overflow();
    return static_cast<T>(i);
}

// The real reading for a Double box: doubles and singles exactly, NaN and infinities kept.
double realOf(const HostObject& value) {
    if (const double* d = value.get<double>()) return *d;
    if (const float* f = value.get<float>()) return *f;
    // Text is read here and not through integralOf, which would cut "2.5" to 2.
    if (const std::string* t = value.textValue()) return textNumber(*t);
    if (const uint64_t* u = value.get<uint64_t>()) return static_cast<double>(*u);
    return static_cast<double>(integralOf(value));
}

}  // namespace

// Signedness plays no part in the choice: UINT32 shares v32 with INT32, and UINT64 shares v64 with
// INT64.
NumberOnStack VBox::stackKindOf(NumberType type) {
    switch (type) {
        case NumberType::INT64:
        case NumberType::UINT64:
            return NumberOnStack::Int64;
        case NumberType::FLOAT:
        case NumberType::DOUBLE:
            return NumberOnStack::Double;
        default:
            return NumberOnStack::Int32;
    }
}

// Needs a type that has a box, since MakeVBox returns null for others. The value fields are copied
// because a box from the pool may still hold an earlier value, and typeStack because MakeVBox sets
// it from the type.
std::shared_ptr<VBox> VBox::Clone() const {
    std::shared_ptr<VBox> copy = ValueOnStack::MakeVBox(type);
    copy->typeStack = typeStack;
    copy->v32 = v32;
    copy->v64 = v64;
    copy->vDF = vDF;
    return copy;
}

// Converts to this box's stack kind but does not cut to a narrow type: a BYTE box set from an
// Int32 box of 300 holds 300 in v32, and BoxDefine later gives 44.
void VBox::Set(const VBox& value) {
    switch (typeStack) {
        case NumberOnStack::Double:
            vDF = value.ToDouble();
            if (type == NumberType::FLOAT) vDF = NC::toSingle(vDF);
            break;
        case NumberOnStack::Int64:
            v64 = value.ToInt64();
            break;
        case NumberOnStack::Int32:
            v32 = value.ToInt();
            break;
    }
}

void VBox::SetDirect(const HostObject& value) {
    if (const VBox* box = value.box()) return Set(*box);
    switch (typeStack) {
        case NumberOnStack::Int32:
            // A uint32_t keeps its bits: 4294967295 is stored as -1, where checkedIntegral would
            // raise Overflow.
            if (const uint32_t* u = value.get<uint32_t>())
                v32 = static_cast<int32_t>(*u);
            else
                v32 = checkedIntegral<int32_t>(value);
            break;
        case NumberOnStack::Int64:
            // Likewise, a uint64_t above the int64_t maximum becomes negative in v64.
            if (const uint64_t* u = value.get<uint64_t>())
                v64 = static_cast<int64_t>(*u);
            else
                v64 = checkedIntegral<int64_t>(value);
            break;
        case NumberOnStack::Double:
            vDF = realOf(value);
            // A single holds what an IEEE single holds.
            if (type == NumberType::FLOAT) vDF = NC::toSingle(vDF);
            break;
    }
}

// Ignores type and returns the raw stack value, so a UINT32 box holding 4294967295 comes out as
// the int32_t -1.
HostObject VBox::BoxStack() const {
    switch (typeStack) {
        case NumberOnStack::Int32:
            return v32;
        case NumberOnStack::Int64:
            return v64;
        case NumberOnStack::Double:
            return vDF;
    }
    return nullptr;
}

HostObject VBox::BoxDefine() const {
    if (type == NumberType::ENUM)
        return typeStack == NumberOnStack::Int32 ? HostObject(v32) : HostObject();
    // A Double-kind box is true only above zero, so -1.5 and NaN give false.
    if (type == NumberType::BOOL)
        return typeStack == NumberOnStack::Double
                   ? vDF > 0
                   : (typeStack == NumberOnStack::Int32 ? v32 : v64) != 0;
    switch (type) {
        case NumberType::SBYTE:
            return ToSByte();
        case NumberType::BYTE:
            return ToByte();
        case NumberType::INT16:
            return ToInt16();
        case NumberType::UINT16:
            return ToUInt16();
        case NumberType::CHAR:
            return ToChar();
        case NumberType::INT32:
            return ToInt();
        case NumberType::UINT32:
            return ToUInt();
        case NumberType::INT64:
            return ToInt64();
        case NumberType::UINT64:
            return ToUInt64();
        case NumberType::FLOAT:
            return ToFloat();
        case NumberType::DOUBLE:
            return ToDouble();
        default:
            return nullptr;
    }
}

// Works on unsigned copies because signed overflow is undefined in C++, while here it must wrap:
// 2147483647 + 1 gives -2147483648. A Double-kind box is left unchanged, so the bitwise operators
// do nothing to it.
template <typename Op>
void VBox::integerOp(const VBox& right, Op op) {
    if (typeStack == NumberOnStack::Int32)
        v32 =
            static_cast<int32_t>(op(static_cast<uint32_t>(v32), static_cast<uint32_t>(right.v32)));
    else if (typeStack == NumberOnStack::Int64)
        v64 =
            static_cast<int64_t>(op(static_cast<uint64_t>(v64), static_cast<uint64_t>(right.v64)));
}

void VBox::And(const VBox& right) {
    integerOp(right, [](auto a, auto b) { return a & b; });
}
void VBox::Or(const VBox& right) {
    integerOp(right, [](auto a, auto b) { return a | b; });
}
void VBox::Xor(const VBox& right) {
    integerOp(right, [](auto a, auto b) { return a ^ b; });
}
// The operation has one operand; passing *this as the right one merely fills the parameter.
void VBox::Not() {
    integerOp(*this, [](auto a, auto) { return ~a; });
}
// Subtracting from an unsigned zero wraps, so negating -2147483648 gives it back.
void VBox::Neg() {
    if (typeStack == NumberOnStack::Double)
        vDF = -vDF;
    else
        integerOp(*this, [](auto a, auto) { return decltype(a){0} - a; });
}

// Doubles are added apart because integerOp skips them; Sub and Mul follow the same pattern.
void VBox::Add(const VBox& right) {
    if (typeStack == NumberOnStack::Double) {
        vDF += right.vDF;
        return;
    }
    integerOp(right, [](auto a, auto b) { return a + b; });
}

void VBox::Sub(const VBox& right) {
    if (typeStack == NumberOnStack::Double) {
        vDF -= right.vDF;
        return;
    }
    integerOp(right, [](auto a, auto b) { return a - b; });
}

void VBox::Mul(const VBox& right) {
    if (typeStack == NumberOnStack::Double) {
        vDF *= right.vDF;
        return;
    }
    integerOp(right, [](auto a, auto b) { return a * b; });
}

namespace {

// The smallest signed value divided by -1 does not fit its type, so that divisor is handled as a
// wrapping negation: -2147483648 / -1 stays -2147483648. Other quotients are cut toward zero, -7 /
// 2 giving -3.
template <typename T>
T divided(T a, T b) {
    if (b == 0) return 0;
    if (b == -1)
        return static_cast<T>(static_cast<std::make_unsigned_t<T>>(0) -
                              static_cast<std::make_unsigned_t<T>>(a));
    return a / b;
}

// A remainder by -1 is 0 for any dividend, and answering directly avoids the same overflow in %.
// Otherwise the sign follows the dividend: -7 % 3 is -1.
template <typename T>
T remainder(T a, T b) {
    if (b == 0) return a;
    if (b == -1) return 0;
    return a % b;
}

}  // namespace

void VBox::Div(const VBox& right) {
    if (typeStack == NumberOnStack::Double)
        vDF /= right.vDF;
    else if (typeStack == NumberOnStack::Int64)
        v64 = divided(v64, right.v64);
    else
        v32 = divided(v32, right.v32);
}

// fmod keeps the dividend's sign as % does, but a zero divisor gives NaN in the Double kind
// instead of the dividend.
void VBox::Mod(const VBox& right) {
    if (typeStack == NumberOnStack::Double)
        vDF = std::fmod(vDF, right.vDF);
    else if (typeStack == NumberOnStack::Int64)
        v64 = remainder(v64, right.v64);
    else
        v32 = remainder(v32, right.v32);
}

// Leaves this box alone by working on a copy from Clone, which the caller can give back through
// UnUse.
std::shared_ptr<VBox> VBox::Mod_New(const VBox& right) const {
    std::shared_ptr<VBox> result = Clone();
    result->Mod(right);
    return result;
}

// unordered is the answer when either side is NaN: the callers pass true for logic_ne and false
// for the other tests.
template <typename Compare>
bool VBox::compare(const VBox& right, Compare compare, bool unordered) const {
    switch (typeStack) {
        case NumberOnStack::Int32:
            return compare(v32, right.v32);
        case NumberOnStack::Int64:
            return compare(v64, right.v64);
        case NumberOnStack::Double:
            if (std::isnan(vDF) || std::isnan(right.vDF)) return unordered;
            return compare(vDF, right.vDF);
    }
    return false;
}

// Reinterprets the integer bits, so -1 compares as 4294967295 and is greater than 1. For doubles,
// NaN on either side makes the test true.
template <typename Compare>
bool VBox::compareUnsigned(const VBox& right, Compare compare) const {
    switch (typeStack) {
        case NumberOnStack::Int32:
            return compare(static_cast<uint32_t>(v32), static_cast<uint32_t>(right.v32));
        case NumberOnStack::Int64:
            return compare(static_cast<uint64_t>(v64), static_cast<uint64_t>(right.v64));
        case NumberOnStack::Double:
            return std::isnan(vDF) || std::isnan(right.vDF) || compare(vDF, right.vDF);
    }
    return false;
}

bool VBox::logic_eq(const VBox& r) const {
    return compare(r, std::equal_to<>(), false);
}
bool VBox::logic_ne(const VBox& r) const {
    return compare(r, std::not_equal_to<>(), true);
}
// Inequality of bits is the same signed or unsigned, and logic_ne already answers true for NaN.
bool VBox::logic_ne_Un(const VBox& r) const {
    return logic_ne(r);
}
bool VBox::logic_ge(const VBox& r) const {
    return compare(r, std::greater_equal<>(), false);
}
bool VBox::logic_le(const VBox& r) const {
    return compare(r, std::less_equal<>(), false);
}
bool VBox::logic_gt(const VBox& r) const {
    return compare(r, std::greater<>(), false);
}
bool VBox::logic_lt(const VBox& r) const {
    return compare(r, std::less<>(), false);
}
bool VBox::logic_ge_Un(const VBox& r) const {
    return compareUnsigned(r, std::greater_equal<>());
}
bool VBox::logic_le_Un(const VBox& r) const {
    return compareUnsigned(r, std::less_equal<>());
}
bool VBox::logic_gt_Un(const VBox& r) const {
    return compareUnsigned(r, std::greater<>());
}
bool VBox::logic_lt_Un(const VBox& r) const {
    return compareUnsigned(r, std::less<>());
}

bool VBox::ToBool() const {
    if (typeStack == NumberOnStack::Int32) return v32 != 0;
    if (typeStack == NumberOnStack::Int64) return v64 != 0;
    return false;
}

// An Int64 value keeps its low 32 bits, so 4294967297 gives 1.
int32_t VBox::ToInt() const {
    if (typeStack == NumberOnStack::Int32) return v32;
    if (typeStack == NumberOnStack::Int64) return static_cast<int32_t>(v64);
    return NC::truncate<int32_t>(vDF);
}

// Doubles go straight to uint32_t, since a value like 3000000000.0 lies outside the int32_t range
// that ToInt returns. Integers keep their low 32 bits.
uint32_t VBox::ToUInt() const {
    if (typeStack == NumberOnStack::Double) return NC::truncate<uint32_t>(vDF);
    return static_cast<uint32_t>(ToInt());
}

int64_t VBox::ToInt64() const {
    if (typeStack == NumberOnStack::Int32) return v32;
    if (typeStack == NumberOnStack::Int64) return v64;
    return NC::truncate<int64_t>(vDF);
}

// An Int32-kind value is sign-extended by ToInt64, so -1 becomes 18446744073709551615;
// ValueOnStack's conversion to UINT64 zero-extends it instead.
uint64_t VBox::ToUInt64() const {
    if (typeStack == NumberOnStack::Double) return NC::truncate<uint64_t>(vDF);
    return static_cast<uint64_t>(ToInt64());
}

char16_t VBox::ToChar() const {
    return static_cast<char16_t>(ToUInt16());
}
// Like the other narrow conversions, goes through ToInt and keeps the low bits: 65537 gives 1.
uint16_t VBox::ToUInt16() const {
    return static_cast<uint16_t>(ToInt());
}
int16_t VBox::ToInt16() const {
    return static_cast<int16_t>(ToInt());
}
uint8_t VBox::ToByte() const {
    return static_cast<uint8_t>(ToInt());
}
int8_t VBox::ToSByte() const {
    return static_cast<int8_t>(ToInt());
}

double VBox::ToDouble() const {
    if (typeStack == NumberOnStack::Int32) return v32;
    if (typeStack == NumberOnStack::Int64) return static_cast<double>(v64);
    return vDF;
}

float VBox::ToFloat() const {
    return NC::toSingle(ToDouble());
}
