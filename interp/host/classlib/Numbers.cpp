/*
 * Gives the primitive types their instance and static members. Parse and TryParse share the same
 * readers and differ in how they report failure: one raises it, the other returns false and writes
 * a default through its by-reference argument. The integer types are driven by a table of ranges,
 * float and double by a second loop, and a third adds text, comparison, equality and hashing to
 * the primitives, with Boolean and Char included. Boolean gets its own Parse at the end.
 */
#include <cmath>
#include <limits>

#include "interp/host/classlib/ClassLibrary.h"
#include "interp/host/classlib/Library.h"
#include "interp/host/classlib/NumberFormat.h"
#include "interp/runtime/NativeTypes.h"

using namespace classlib;

namespace {

using Args = std::vector<HostObject>;

// Both bounds are inclusive, and they are long double because that is what parseInteger compares
// with.
struct Range {
    NumberType type;
    long double min, max;
};

// Each row gives its type both Parse and TryParse.
constexpr Range integers[] = {
    {NumberType::SBYTE, -128, 127},
    {NumberType::BYTE, 0, 255},
    {NumberType::INT16, -32768, 32767},
    {NumberType::UINT16, 0, 65535},
    {NumberType::INT32, -2147483648.0L, 2147483647.0L},
    {NumberType::UINT32, 0, 4294967295.0L},
    {NumberType::INT64, -9223372036854775808.0L, 9223372036854775807.0L},
    {NumberType::UINT64, 0, 18446744073709551615.0L},
};

// The value must have passed the range check, since converting an out-of-range floating value to
// an integer is undefined. UINT64 is built apart because its upper half does not fit the signed
// 64-bit step the other types take before coerce narrows them.
HostObject parsed(const NativeType& type, long double value) {
    if (type.numberType() == NumberType::UINT64) return HostObject(static_cast<uint64_t>(value));
    return type.coerce(HostObject(static_cast<int64_t>(value)));
}

}  // namespace

void ClassLibrary::addNumbers() {
    const NativeType* s = &text();
    // this-> is needed because the local of the same name is already in scope in its own
    // initializer.
    const NativeType& boolean = this->boolean();
    for (const Range& range : integers) {
        const NativeType& type = number(range.type);
        // The range is copied into the lambda, while type is captured by reference and so must
        // live as long as the registered method.
        staticMethod(type, "Parse", {s}, &type, [&type, range](const HostObject&, Args& a) {
            long double v = 0;
            bool overflow = false;
            // Null text fails inside classlib::text, naming s. Otherwise the overflow flag picks
            // the failure: for BYTE "300" is an overflow and "3x" a format error.
            if (!parseInteger(classlib::text(a[0], "s"), range.min, range.max, v, overflow))
                fail(overflow ? HostErrorKind::Overflow : HostErrorKind::Format,
                     overflow
                         ? "Value was either too large or too small for an " + type.name() + "."
                         : "Input string was not in a correct format.");
            return parsed(type, v);
        });
        staticMethod(type, "TryParse", {s, &byRefOf(type)}, &boolean,
                     [&type, range](const HostObject&, Args& a) {
                         long double v = 0;
                         bool overflow = false;
                         // A null text has no textValue, so it answers false here instead of
                         // raising a failure.
                         bool ok = a[0].textValue() && parseInteger(*a[0].textValue(), range.min,
                                                                    range.max, v, overflow);
                         // Written on failure too, so the caller's variable does not keep its
                         // earlier content.
                         a[1] = ok ? parsed(type, v) : type.defaultValue();
                         return HostObject(ok);
                     });
    }
    for (NumberType n : {NumberType::FLOAT, NumberType::DOUBLE}) {
        const NativeType& type = number(n);
        staticMethod(type, "Parse", {s}, &type, [&type](const HostObject&, Args& a) {
            double v = 0;
            if (!parseReal(classlib::text(a[0], "s"), v))
                fail(HostErrorKind::Format, "Input string was not in a correct format.");
            // The text is read as a double for both types, and coerce then brings it to the type
            // being parsed.
            return type.coerce(HostObject(v));
        });
        staticMethod(type, "TryParse", {s, &byRefOf(type)}, &boolean,
                     [&type](const HostObject&, Args& a) {
                         double v = 0;
                         bool ok = a[0].textValue() && parseReal(*a[0].textValue(), v);
                         // v cannot be used after a failure, because text such as "1.5x" leaves
                         // 1.5 in it.
                         a[1] = type.coerce(HostObject(ok ? v : 0.0));
                         return HostObject(ok);
                     });
        struct Test {
            const char* name;
            bool (*test)(double);
        };
        for (Test t : {Test{"IsNaN", [](double v) { return std::isnan(v); }},
                       Test{"IsInfinity", [](double v) { return std::isinf(v); }},
                       Test{"IsPositiveInfinity", [](double v) { return std::isinf(v) && v > 0; }},
                       Test{"IsNegativeInfinity", [](double v) { return std::isinf(v) && v < 0; }}})
            staticMethod(type, t.name, {&type}, &boolean, [t](const HostObject&, Args& a) {
                // A float argument is widened to double first, which keeps NaN and the infinities,
                // so one set of tests serves both types.
                return HostObject(t.test(real(a[0])));
            });
    }
    const NativeType& objectType = object();
    for (NumberType n :
         {NumberType::BOOL, NumberType::CHAR, NumberType::SBYTE, NumberType::BYTE,
          NumberType::INT16, NumberType::UINT16, NumberType::INT32, NumberType::UINT32,
          NumberType::INT64, NumberType::UINT64, NumberType::FLOAT, NumberType::DOUBLE}) {
        const NativeType& type = number(n);
        method(type, "ToString", {}, s,
               [](const HostObject& self, Args&) { return HostObject::text(textOf(self)); });
        // A null format acts like an empty one, which makes formatted return the value's own text.
        method(type, "ToString", {s}, s, [](const HostObject& self, Args& a) {
            return HostObject::text(formatted(self, a[0].isNull() ? "" : *a[0].textValue()));
        });
        // Types narrower than int answer the difference, as the core library does.
        const bool difference = n == NumberType::CHAR || n == NumberType::SBYTE ||
                                n == NumberType::BYTE || n == NumberType::INT16 ||
                                n == NumberType::UINT16;
        // For the narrow types 'a' against 'c' answers 97 - 99 = -2, not just a sign. The
        // subtraction is done in 64 bits and its size is at most 65535, so the cast to 32 bits
        // loses nothing.
        auto compared = [difference](const HostObject& self, const HostObject& other) {
            return HostObject(static_cast<int32_t>(difference ? integer(self) - integer(other)
                                                              : compare(self, other)));
        };
        method(type, "CompareTo", {&type}, &int32(),
               [compared](const HostObject& self, Args& a) { return compared(self, a[0]); });
        method(type, "CompareTo", {&objectType}, &int32(),
               [&type, compared](const HostObject& self, Args& a) {
                   // Null sorts before every value, and it must be handled ahead of the type test,
                   // which would otherwise decide its outcome.
                   if (a[0].isNull()) return HostObject(1);
                   if (!type.isInstance(a[0]))
                       fail(HostErrorKind::Argument, "Object must be of type " + type.name() + ".");
                   return compared(self, a[0]);
               });
        method(type, "Equals", {&type}, &boolean,
               [](const HostObject& self, Args& a) { return HostObject(equal(self, a[0])); });
        // A value that is not an instance of this type answers false without reaching equal,
        // whereas the typed overload above goes straight to it.
        method(type, "Equals", {&objectType}, &boolean, [&type](const HostObject& self, Args& a) {
            return HostObject(type.isInstance(a[0]) && equal(self, a[0]));
        });
        method(type, "GetHashCode", {}, &int32(),
               [](const HostObject& self, Args&) { return HostObject(hashOf(self)); });
    }
    staticMethod(boolean, "Parse", {s}, &boolean, [](const HostObject&, Args& a) {
        std::u16string t = utf16(classlib::text(a[0], "value"));
        // Lowers only A to Z, whose small letters lie 32 higher, so other letters cannot turn into
        // a match.
        for (char16_t& c : t) c = c >= 'A' && c <= 'Z' ? c + 32 : c;
        std::string v = utf8(t);
        while (!v.empty() && v.front() == ' ') v.erase(0, 1);
        while (!v.empty() && v.back() == ' ') v.pop_back();
        // Only spaces were trimmed, so " TRUE " is accepted, but text with a tab around it fails.
        if (v != "true" && v != "false")
            fail(HostErrorKind::Format, "String was not recognized as a valid Boolean.");
        return HostObject(v == "true");
    });
}
