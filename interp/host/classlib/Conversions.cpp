/*
 * Registers two host classes, Convert and BitConverter, by attaching C++ lambdas to method
 * signatures. The Convert lambdas pass their first argument to a few shared helpers that inspect
 * what the value holds at run time, so one helper serves overloads for many source types. The
 * BitConverter lambdas copy raw memory between numbers and host byte arrays, or reinterpret 64-bit
 * patterns. Bad input leaves through fail, overflow or outOfRange with the host error kind that
 * fits it.
 */
#include <bit>
#include <cmath>
#include <cstring>

#include "interp/host/classlib/ClassLibrary.h"
#include "interp/host/classlib/Library.h"
#include "interp/host/classlib/NumberFormat.h"
#include "interp/runtime/HostArray.h"
#include "interp/runtime/NativeTypes.h"

using namespace classlib;

namespace {

using Args = std::vector<HostObject>;

// One integer conversion: the host method name, the result type, and the inclusive range a value
// must fall in. The bounds are long double so that one type can span both the signed and unsigned
// 64-bit ranges; this is exact only where long double has at least 64 bits of mantissa.
struct Target {
    const char* name;
    NumberType type;
    long double min, max;
};

// Static storage matters here: the registered lambdas keep references to these entries long after
// addConversions returns.
constexpr Target targets[] = {
    {"ToSByte", NumberType::SBYTE, -128, 127},
    {"ToByte", NumberType::BYTE, 0, 255},
    {"ToInt16", NumberType::INT16, -32768, 32767},
    {"ToUInt16", NumberType::UINT16, 0, 65535},
    {"ToInt32", NumberType::INT32, -2147483648.0L, 2147483647.0L},
    {"ToUInt32", NumberType::UINT32, 0, 4294967295.0L},
    {"ToInt64", NumberType::INT64, -9223372036854775808.0L, 9223372036854775807.0L},
    {"ToUInt64", NumberType::UINT64, 0, 18446744073709551615.0L},
    {"ToChar", NumberType::CHAR, 0, 65535},
};

[[noreturn]] void overflow(const NativeType& type) {
    fail(HostErrorKind::Overflow,
         "Value was either too large or too small for " + type.name() + ".");
}

// Convert's integer conversion: texts are parsed, reals rounded half to even, booleans 0 or 1;
// a value outside the target is an overflow failure.
HostObject toInteger(const NativeType& type, const Target& target, const HostObject& value) {
    // Null converts to the target type's default rather than failing.
    if (value.isNull()) return type.defaultValue();
    long double v = 0;
    if (const std::string* text = value.textValue()) {
        bool tooBig = false;
        // The target's bounds go into the parser, which reports through tooBig whether a failure
        // was one of range or of format.
        if (!parseInteger(*text, target.min, target.max, v, tooBig)) {
            if (tooBig) overflow(type);
            fail(HostErrorKind::Format, "Input string was not in a correct format.");
        }
    } else if (value.is<double>() || value.is<float>()) {
        double r = real(value);
        // NaN must be caught here, because both comparisons in the range check below are false for
        // it and would let it through.
        if (std::isnan(r)) overflow(type);
        // Rounding comes before the range check, so for ToByte 255.4 becomes 255 and fits, while
        // 255.5 becomes 256 and overflows. Ties go to the even neighbour: 2.5 gives 2 and 3.5
        // gives 4.
        v = std::nearbyint(r);
    } else if (const bool* b = value.get<bool>()) {
        v = *b ? 1 : 0;
    } else if (const uint64_t* u = value.get<uint64_t>()) {
        // Read as unsigned, so that values above 9223372036854775807 keep their magnitude.
        v = static_cast<long double>(*u);
    } else {
        v = static_cast<long double>(integer(value));
    }
    // The casts below rely on this check, since converting an out-of-range floating value to an
    // integer type is undefined.
    if (v < target.min || v > target.max) overflow(type);
    // UINT64 returns early because its upper half does not fit the int64_t used for the other
    // targets.
    if (type.numberType() == NumberType::UINT64) return HostObject(static_cast<uint64_t>(v));
    return type.coerce(HostObject(static_cast<int64_t>(v)));
}

double toReal(const HostObject& value) {
    if (value.isNull()) return 0;
    if (const std::string* text = value.textValue()) {
        double d = 0;
        if (!parseReal(*text, d))
            fail(HostErrorKind::Format, "Input string was not in a correct format.");
        return d;
    }
    if (const bool* b = value.get<bool>()) return *b ? 1 : 0;
    return real(value);
}

// Null is false, text is compared without regard to case, and a number is true when it is not
// zero, so 0.5 gives true.
bool toBoolean(const HostObject& value) {
    if (value.isNull()) return false;
    if (const std::string* text = value.textValue()) {
        std::string t;
        for (char c : *text)
            if (c != ' ') t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (t != "true" && t != "false")
            fail(HostErrorKind::Format, "String was not recognized as a valid Boolean.");
        return t == "true";
    }
    if (const bool* b = value.get<bool>()) return *b;
    return real(value) != 0;
}

// Copies size bytes starting at data into a new host array, in the order they lie in memory. The
// source needs to live only for the duration of the call.
HostObject bytesOf(const NativeType& byte, const void* data, std::size_t size) {
    auto array = std::make_shared<HostArray>(byte, size);
    const auto* p = static_cast<const uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) array->put(i, p[i]);
    return HostObject(array);
}

// size bytes of the array from a start index, as the machine (little-endian) lays them out.
template <typename T>
T fromBytes(const HostObject& array, const HostObject& start) {
    const HostArray& items = held<HostArray>(array);
    int64_t at = integer(start);
    // A start outside the array and a start with too few bytes after it are different errors. With
    // 8 bytes and a 4-byte T, start 8 is out of range, while start 5 passes here and fails below
    // because 5 + 4 exceeds 8.
    if (at < 0 || static_cast<std::size_t>(at) >= items.size()) outOfRange("startIndex");
    if (static_cast<std::size_t>(at) + sizeof(T) > items.size())
        fail(HostErrorKind::Argument,
             "Destination array is not long enough to copy all the items in the collection.");
    uint8_t raw[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i)
        raw[i] = static_cast<uint8_t>(integer(items.item(at + i)));
    T out;
    // memcpy builds the value without breaking alignment or aliasing rules, which a pointer cast
    // could do.
    std::memcpy(&out, raw, sizeof(T));
    return out;
}

// Takes the lowest digit first and puts each one in front: 10 in base 2 yields 0, 1, 0, 1 and ends
// as "1010". Zero is handled apart because the loop would leave the text empty. The digit table
// limits base to 16.
std::string inBase(uint64_t v, int base) {
    if (v == 0) return "0";
    std::string out;
    for (; v; v /= base) out.insert(out.begin(), "0123456789abcdef"[v % base]);
    return out;
}

}  // namespace

// Defines both classes and their members. The lambdas hold references to NativeType objects, so
// those types must outlive the registered methods.
void ClassLibrary::addConversions() {
    const NativeType& convert = define(Kind::Class, "System", "Convert", &object());
    const NativeType* s = &text();
    const NativeType& int32 = this->int32();
    // The 14 source types that get an overload of each conversion: object, string, boolean and the
    // eleven numeric types added below.
    Params sources{&object(), s, &boolean()};
    for (NumberType n :
         {NumberType::CHAR, NumberType::SBYTE, NumberType::BYTE, NumberType::INT16,
          NumberType::UINT16, NumberType::INT32, NumberType::UINT32, NumberType::INT64,
          NumberType::UINT64, NumberType::FLOAT, NumberType::DOUBLE})
        sources.push_back(&number(n));
    for (const Target& target : targets) {
        const NativeType& type = number(target.type);
        for (const NativeType* from : sources)
            staticMethod(convert, target.name, {from}, &type,
                         [&type, &target](const HostObject&, Args& a) {
                             return toInteger(type, target, a[0]);
                         });
    }
    for (const NativeType* from : sources) {
        staticMethod(convert, "ToDouble", {from}, &number(NumberType::DOUBLE),
                     [](const HostObject&, Args& a) { return HostObject(toReal(a[0])); });
        staticMethod(convert, "ToSingle", {from}, &number(NumberType::FLOAT),
                     [](const HostObject&, Args& a) {
                         return HostObject(static_cast<float>(toReal(a[0])));
                     });
        staticMethod(convert, "ToBoolean", {from}, &boolean(),
                     [](const HostObject&, Args& a) { return HostObject(toBoolean(a[0])); });
        staticMethod(convert, "ToString", {from}, s,
                     [](const HostObject&, Args& a) { return HostObject::text(textOf(a[0])); });
    }
    // n is captured by value because the loop variable is gone by the time the method runs.
    for (NumberType n : {NumberType::BYTE, NumberType::INT16, NumberType::INT32, NumberType::INT64})
        staticMethod(convert, "ToString", {&number(n), &int32}, s, [n](const HostObject&, Args& a) {
            int base = static_cast<int>(integer(a[1]));
            if (base != 2 && base != 8 && base != 10 && base != 16)
                fail(HostErrorKind::Argument, "Invalid Base.");
            int64_t v = integer(a[0]);
            // Only base 10 shows a minus sign; the other bases print the bit pattern.
            if (base == 10) return HostObject::text(std::to_string(v));
            int bits = n == NumberType::BYTE    ? 8
                       : n == NumberType::INT16 ? 16
                       : n == NumberType::INT32 ? 32
                                                : 64;
            uint64_t u = static_cast<uint64_t>(v);
            // Cuts the sign extension back to the source width: an INT16 of -1 becomes 0xFFFF and
            // prints as "ffff" in base 16. The 64-bit case skips this, as shifting a 64-bit value
            // by 64 is undefined.
            if (bits < 64) u &= (uint64_t{1} << bits) - 1;
            return HostObject::text(inBase(u, base));
        });
    staticMethod(convert, "ToInt32", {s, &int32}, &int32, [](const HostObject&, Args& a) {
        int base = static_cast<int>(integer(a[1]));
        if (base != 2 && base != 8 && base != 10 && base != 16)
            fail(HostErrorKind::Argument, "Invalid Base.");
        // The base is checked first, so null text with an invalid base still fails.
        if (a[0].isNull()) return HostObject(0);
        std::string t = *a[0].textValue();
        if (base == 16 && (t.starts_with("0x") || t.starts_with("0X"))) t = t.substr(2);
        // Also reached when the text was only a "0x" prefix.
        if (t.empty()) fail(HostErrorKind::ArgumentOutOfRange, "Index was out of range.");
        uint64_t v = 0;
        for (char c : t) {
            // Characters that are not hex digits map to 99, which is above every allowed base and
            // so fails the next check. That check also rejects digits too large for the base, such
            // as 8 in base 8.
            int d = std::isdigit(static_cast<unsigned char>(c))    ? c - '0'
                    : std::isxdigit(static_cast<unsigned char>(c)) ? std::tolower(c) - 'a' + 10
                                                                   : 99;
            if (d >= base) fail(HostErrorKind::Format, "Could not find any recognizable digits.");
            v = v * base + d;
            // Checking at every digit keeps v within 32 bits before the next multiplication, so
            // the 64-bit accumulator cannot wrap however long the text is.
            if (v > 0xFFFFFFFFull)
                fail(HostErrorKind::Overflow,
                     "Value was either too large or too small for an Int32.");
        }
        // Base 10 must fit the positive Int32 range, while the other bases may use all 32 bits as
        // a pattern: "ffffffff" in base 16 gives -1.
        if (base == 10 && v > 0x7FFFFFFF)
            fail(HostErrorKind::Overflow, "Value was either too large or too small for an Int32.");
        return HostObject(static_cast<int32_t>(static_cast<uint32_t>(v)));
    });

    const NativeType& bits = define(Kind::Class, "System", "BitConverter", &object());
    const NativeType& byte = number(NumberType::BYTE);
    const NativeType& bytes = arrayOf(byte);
    staticField(bits, "IsLittleEndian", boolean(), [](const HostObject&) {
        return HostObject(std::endian::native == std::endian::little);
    });
    // sample serves only to pass the C++ type T, whose size sets the length of the resulting
    // array; its value is not read.
    auto getBytes = [&](NumberType n, auto sample) {
        using T = decltype(sample);
        staticMethod(bits, "GetBytes", {&number(n)}, &bytes, [&byte](const HostObject&, Args& a) {
            T v;
            if constexpr (std::is_floating_point_v<T>)
                v = static_cast<T>(real(a[0]));
            else if constexpr (std::is_same_v<T, bool>)
                v = *a[0].get<bool>();
            else
                v = static_cast<T>(integer(a[0]));
            return bytesOf(byte, &v, sizeof v);
        });
    };
    getBytes(NumberType::BOOL, bool{});
    getBytes(NumberType::CHAR, char16_t{});
    getBytes(NumberType::INT16, int16_t{});
    getBytes(NumberType::UINT16, uint16_t{});
    getBytes(NumberType::INT32, int32_t{});
    getBytes(NumberType::UINT32, uint32_t{});
    getBytes(NumberType::INT64, int64_t{});
    getBytes(NumberType::UINT64, uint64_t{});
    getBytes(NumberType::FLOAT, float{});
    getBytes(NumberType::DOUBLE, double{});
    staticMethod(
        bits, "ToInt16", {&bytes, &int32}, &number(NumberType::INT16),
        [](const HostObject&, Args& a) { return HostObject(fromBytes<int16_t>(a[0], a[1])); });
    staticMethod(
        bits, "ToUInt16", {&bytes, &int32}, &number(NumberType::UINT16),
        [](const HostObject&, Args& a) { return HostObject(fromBytes<uint16_t>(a[0], a[1])); });
    staticMethod(bits, "ToInt32", {&bytes, &int32}, &int32, [](const HostObject&, Args& a) {
        return HostObject(fromBytes<int32_t>(a[0], a[1]));
    });
    staticMethod(
        bits, "ToUInt32", {&bytes, &int32}, &number(NumberType::UINT32),
        [](const HostObject&, Args& a) { return HostObject(fromBytes<uint32_t>(a[0], a[1])); });
    staticMethod(
        bits, "ToInt64", {&bytes, &int32}, &number(NumberType::INT64),
        [](const HostObject&, Args& a) { return HostObject(fromBytes<int64_t>(a[0], a[1])); });
    staticMethod(
        bits, "ToUInt64", {&bytes, &int32}, &number(NumberType::UINT64),
        [](const HostObject&, Args& a) { return HostObject(fromBytes<uint64_t>(a[0], a[1])); });
    staticMethod(
        bits, "ToSingle", {&bytes, &int32}, &number(NumberType::FLOAT),
        [](const HostObject&, Args& a) { return HostObject(fromBytes<float>(a[0], a[1])); });
    staticMethod(
        bits, "ToDouble", {&bytes, &int32}, &number(NumberType::DOUBLE),
        [](const HostObject&, Args& a) { return HostObject(fromBytes<double>(a[0], a[1])); });
    // Reads a uint8_t and compares it with zero, because copying a byte such as 2 straight into a
    // bool would not give a valid bool.
    staticMethod(bits, "ToBoolean", {&bytes, &int32}, &boolean(), [](const HostObject&, Args& a) {
        return HostObject(fromBytes<uint8_t>(a[0], a[1]) != 0);
    });
    // Keeps the bits and not the numeric value: 1.0 gives 0x3FF0000000000000. bit_cast compiles
    // only while real returns a 64-bit type, and the reverse method below needs the same of
    // integer.
    staticMethod(
        bits, "DoubleToInt64Bits", {&number(NumberType::DOUBLE)}, &number(NumberType::INT64),
        [](const HostObject&, Args& a) { return HostObject(std::bit_cast<int64_t>(real(a[0]))); });
    staticMethod(bits, "Int64BitsToDouble", {&number(NumberType::INT64)},
                 &number(NumberType::DOUBLE), [](const HostObject&, Args& a) {
                     return HostObject(std::bit_cast<double>(integer(a[0])));
                 });
    // Two uppercase hex digits per byte with a dash between them, so bytes 10 and 255 give
    // "0A-FF". An empty array gives empty text.
    staticMethod(bits, "ToString", {&bytes}, s, [](const HostObject&, Args& a) {
        std::string out;
        for (const HostObject& b : held<HostArray>(a[0]).values()) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(integer(b)));
            // out is still empty only at the first byte, which is why no dash leads the text.
            out += (out.empty() ? "" : "-") + std::string(hex);
        }
        return HostObject::text(out);
    });
}
