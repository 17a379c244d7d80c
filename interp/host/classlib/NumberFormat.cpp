/*
 * Converts numbers to text under a format and reads text back into numbers. On the way out a value
 * is split into a sign, its significant digits and a decimal point position; the format letter
 * then picks a writer, which rounds its own copy of the digits and lays them out. Hexadecimal and
 * round-trip output skip the digits and work from the value itself. On the way in, both parsers
 * trim white space and demand that the whole remaining text be a number.
 */
#include "interp/host/classlib/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "interp/host/classlib/Library.h"
#include "interp/runtime/HostException.h"
#include "interp/runtime/VBox.h"

namespace classlib {
namespace {

// A number as decimal digits: value = 0.digits * 10^point.
struct Digits {
    // Stays false for zero, so negative zero is written without a sign.
    bool negative = false;
    std::string digits;  // no leading zeros; empty for zero
    // Counted from the start of digits and possibly negative: 123.45 is "12345" with point 3, and
    // 0.00123 is "123" with point -2.
    int point = 0;
};

// Needs a finite value, as the text of NaN or infinity has no exponent to read; callers sort those
// out first.
Digits ofReal(double v, int precision) {
    Digits d;
    d.negative = std::signbit(v) && v != 0;
    if (v == 0) return d;
    char buffer[64];
    // One digit stands before the point in this notation, hence precision - 1 after it. 1234.5 at
    // 15 digits prints as 1.23450000000000e+03 and ends as "12345" with point 4.
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, std::fabs(v));
    std::string s = buffer;
    std::size_t e = s.find('e');
    for (std::size_t i = 0; i < e; ++i)
        if (s[i] != '.') d.digits += s[i];
    // The printed exponent counts from after the first digit, while point counts from before it,
    // hence the extra 1.
    d.point = std::atoi(s.c_str() + e + 1) + 1;
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

Digits ofInteger(bool negative, uint64_t magnitude) {
    Digits d;
    d.negative = negative && magnitude != 0;
    if (magnitude == 0) return d;
    d.digits = std::to_string(magnitude);
    // Must be taken before the trailing zeros go: 1200 becomes "12" but keeps point 4.
    d.point = static_cast<int>(d.digits.size());
    while (d.digits.back() == '0') d.digits.pop_back();
    return d;
}

// Keeps count significant digits, rounding half away from zero.
void roundTo(Digits& d, int count) {
    // fixed asks for point + decimals digits, which is negative for a number far below the last
    // shown place: 0.001 with one decimal asks for -2 + 1 = -1.
    if (count < 0) count = 0;
    // Also guards the read of digits[count] below, which needs at least one digit to drop.
    if (static_cast<int>(d.digits.size()) <= count) return;
    bool up = d.digits[count] >= '5';
    d.digits.resize(count);
    if (up) {
        int i = count - 1;
        // Carries through nines. 9.96 to two digits is "99" rounding up: it turns to "00", gains a
        // leading 1, drops its last digit to keep the length, and point moves from 1 to 2, giving
        // 10.
        for (; i >= 0 && d.digits[i] == '9'; --i) d.digits[i] = '0';
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            d.digits.pop_back();
            ++d.point;
            // With count 0 the inserted 1 was just popped again, so it is put back: 0.7 without
            // decimals becomes 1.
            if (d.digits.empty()) d.digits = "1";
        } else {
            ++d.digits[i];
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d.point = 0;
}

// Places outside the stored digits are zeros: the stripped trailing ones, and for a negative point
// those between the decimal point and the first digit.
char digitAt(const Digits& d, int i) {
    return i >= 0 && i < static_cast<int>(d.digits.size()) ? d.digits[i] : '0';
}

std::string grouped(std::string whole) {
    std::string out;
    int n = static_cast<int>(whole.size());
    for (int i = 0; i < n; ++i) {
        // A comma goes before a digit when the digits left, itself included, are a multiple of
        // three: 1234567 gets one at i = 1 and i = 4. Testing i keeps a comma from leading.
        if (i && (n - i) % 3 == 0) out += ',';
        out += whole[i];
    }
    return out;
}

// Fixed notation with exactly decimals digits after the point, at least minWhole before it.
std::string fixed(Digits d, int decimals, bool group, int minWhole = 1) {
    // Digits kept are those before the point plus the decimals: 1234.567 with two keeps 4 + 2 = 6
    // and gives 1234.57.
    roundTo(d, d.point + decimals);
    std::string whole;
    for (int i = 0; i < d.point; ++i) whole += digitAt(d, i);
    while (static_cast<int>(whole.size()) < minWhole) whole.insert(whole.begin(), '0');
    if (group) whole = grouped(whole);
    std::string out = whole;
    if (decimals > 0) {
        out += '.';
        for (int i = 0; i < decimals; ++i) out += digitAt(d, d.point + i);
    }
    // Read after rounding, so -0.001 with two decimals is written 0.00, without a minus.
    bool zero = d.digits.empty();
    return (d.negative && !zero ? "-" : "") + out;
}

std::string exponent(int value, int minDigits) {
    std::string digits = std::to_string(std::abs(value));
    while (static_cast<int>(digits.size()) < minDigits) digits.insert(digits.begin(), '0');
    return (value < 0 ? "-" : "+") + digits;
}

std::string scientific(Digits d, int decimals, char e, int minExponent) {
    // One digit precedes the point, so a digit more than decimals is kept: 1234.5 with two
    // decimals gives 1.23E+003.
    roundTo(d, decimals + 1);
    std::string out = d.negative ? "-" : "";
    out += digitAt(d, 0);
    if (decimals > 0) out += '.';
    for (int i = 1; i <= decimals; ++i) out += digitAt(d, i);
    // Zero has point 0, which would show as exponent -1 without the special case.
    return out + e + exponent(d.digits.empty() ? 0 : d.point - 1, minExponent);
}

std::string general(Digits d, int precision, char e) {
    roundTo(d, precision);
    if (d.digits.empty()) return "0";
    int exp = d.point - 1;
    std::string out = d.negative ? "-" : "";
    // Plain notation for exponents from -5 up to below the precision: at 15 digits 0.00001234
    // stays plain, while 0.000001234 becomes 1.234E-06 and 10 to the 15th becomes 1E+15.
    if (exp >= -5 && exp < precision) {
        if (d.point <= 0) {
            out += "0.";
            out.append(-d.point, '0');
            out += d.digits;
            return out;
        }
        for (int i = 0; i < d.point; ++i) out += digitAt(d, i);
        if (static_cast<int>(d.digits.size()) > d.point) out += "." + d.digits.substr(d.point);
        return out;
    }
    out += d.digits[0];
    if (d.digits.size() > 1) out += "." + d.digits.substr(1);
    return out + e + exponent(exp, 2);
}

// "0.00", "#,##0.#", "00", "0%": digits placeholders with literal text before and after.
std::string custom(Digits d, std::string_view format) {
    // The span from the first to the last placeholder is the number's pattern; text outside it is
    // copied around the result. A format without placeholders is returned as it is.
    std::size_t first = format.find_first_of("0#");
    std::size_t last = format.find_last_of("0#");
    if (first == std::string_view::npos) return std::string(format);
    std::string_view body = format.substr(first, last - first + 1);
    std::string prefix(format.substr(0, first)), suffix(format.substr(last + 1));
    // A percent sign multiplies by 100 by moving the point: 0.256 under "0%" gives 26%.
    if ((prefix + suffix).find('%') != std::string::npos) d.point += 2;
    std::size_t dot = body.find('.');
    std::string_view whole = body.substr(0, dot);
    std::string_view fraction = dot == std::string_view::npos ? "" : body.substr(dot + 1);
    int minWhole = 0, minFraction = 0, maxFraction = 0;
    for (char c : whole) minWhole += c == '0';
    for (char c : fraction) {
        // A 0 makes its place and those before it mandatory, while # only allows one more: "0.0#"
        // needs one decimal and allows two.
        if (c == '0') minFraction = ++maxFraction;
        if (c == '#') ++maxFraction;
    }
    std::string out = fixed(d, maxFraction, whole.find(',') != std::string_view::npos, minWhole);
    if (maxFraction > minFraction) {
        // Optional zeros go, down to the mandatory decimals: under "0.0#" 1.5 is first written
        // 1.50 and then cut to 1.5. If no decimals are left, the point goes too.
        while (out.back() == '0' &&
               out.size() - out.find('.') - 1 > static_cast<std::size_t>(minFraction))
            out.pop_back();
        if (out.back() == '.') out.pop_back();
    }
    if (out.empty() || out == "-") out += '0';
    if (out.front() == '.') out.insert(out.begin(), '0');
    // Without a 0 before the point no leading zero is shown: "#.##" writes 0.5 as .5, and "#"
    // writes 0 as nothing.
    if (minWhole == 0 && out.starts_with("0.")) out.erase(0, 1);
    if (minWhole == 0 && out == "0") out = "";
    return prefix + out + suffix;
}

// Bits of the value's own type, used to cut a sign-extended negative to size for hexadecimal.
int widthOf(const HostObject& v) {
    if (v.is<int8_t>() || v.is<uint8_t>()) return 8;
    if (v.is<int16_t>() || v.is<uint16_t>() || v.is<char16_t>()) return 16;
    if (v.is<int32_t>() || v.is<uint32_t>()) return 32;
    return 64;
}

}  // namespace

std::string realText(double value, int precision) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    return general(ofReal(value, precision), precision, 'E');
}

std::string formatted(const HostObject& input, std::string_view format) {
    HostObject value = input.box() ? input.box()->BoxDefine() : input;
    bool isReal = value.is<double>() || value.is<float>();
    bool isInteger =
        !isReal && value.isBoxedPrimitive() && !value.is<bool>() && !value.is<char16_t>();
    // Booleans and characters count as non-numbers here, so they keep their own text under any
    // format.
    if (format.empty() || (!isReal && !isInteger)) return textOf(value);
    // Seven digits hide the noise a float gains when widened to double, so 0.1f is written 0.1.
    int defaultPrecision = value.is<float>() ? 7 : 15;
    double r = isReal ? real(value) : 0;
    // Comes before the format is examined, so NaN and the infinities ignore even a specifier that
    // would fail.
    if (isReal && (std::isnan(r) || std::isinf(r))) return realText(r, defaultPrecision);
    Digits d;
    if (isReal) {
        d = ofReal(r, defaultPrecision);
    } else if (value.is<uint64_t>()) {
        // Read directly, since integer returns a signed 64-bit value that cannot hold the upper
        // half of this type.
        d = ofInteger(false, *value.get<uint64_t>());
    } else {
        int64_t i = integer(value);
        // Negating in unsigned arithmetic gives the least 64-bit value its magnitude without
        // signed overflow.
        d = ofInteger(i < 0, i < 0 ? 0 - static_cast<uint64_t>(i) : static_cast<uint64_t>(i));
    }
    char kind = format[0];
    // Stays -1 when the letter stands alone, which the cases below read as no precision given.
    int precision = -1;
    // A letter optionally followed by nothing but a number, as in "F2"; everything else goes to
    // custom.
    bool standard =
        std::isalpha(static_cast<unsigned char>(kind)) &&
        (format.size() == 1 ||
         std::from_chars(format.data() + 1, format.data() + format.size(), precision).ptr ==
             format.data() + format.size());
    if (!standard) return custom(d, format);
    switch (kind) {
        case 'D':
        case 'd': {
            if (isReal) fail(HostErrorKind::Format, "Format specifier was invalid.");
            // The precision is a minimum number of digits, not counting the sign: -42 under D5
            // gives -00042.
            std::string digits = fixed(d, 0, false, std::max(precision, 1));
            return digits;
        }
        case 'X':
        case 'x': {
            if (isReal) fail(HostErrorKind::Format, "Format specifier was invalid.");
            uint64_t bits = value.is<uint64_t>() ? *value.get<uint64_t>()
                                                 : static_cast<uint64_t>(integer(value));
            int width = widthOf(value);
            // An SBYTE of -1 widens to 64 set bits, and the mask leaves FF. Width 64 is skipped
            // because a shift by the full width is undefined.
            if (width < 64) bits &= (uint64_t{1} << width) - 1;
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, kind == 'X' ? "%llX" : "%llx",
                          static_cast<unsigned long long>(bits));
            std::string out = buffer;
            while (static_cast<int>(out.size()) < precision) out.insert(out.begin(), '0');
            return out;
        }
        case 'N':
        case 'n':
            return fixed(d, precision < 0 ? 2 : precision, true);
        case 'F':
        case 'f':
            return fixed(d, precision < 0 ? 2 : precision, false);
        case 'P':
        case 'p':
            d.point += 2;
            return fixed(d, precision < 0 ? 2 : precision, true) + " %";
        case 'E':
        case 'e':
            return scientific(d, precision < 0 ? 6 : precision, kind, 3);
        case 'G':
        case 'g':
            // An integer without a precision is written in full, as general would round it to 15
            // digits; with one it may turn scientific, so 1234 under G2 gives 1.2E+03.
            if (!isReal && precision <= 0) return fixed(d, 0, false);
            return general(d, precision <= 0 ? defaultPrecision : precision,
                           kind == 'g' ? 'e' : 'E');
        case 'R':
        case 'r': {
            if (!isReal) return fixed(d, 0, false);
            char buffer[64];
            // to_chars gives the shortest text that reads back to the same value. A float needs
            // its own overload, or the digits of its widened double would appear.
            auto end = value.is<float>()
                           ? std::to_chars(buffer, buffer + sizeof buffer, *value.get<float>())
                           : std::to_chars(buffer, buffer + sizeof buffer, r);
            std::string out(buffer, end.ptr);
            for (char& c : out)
                if (c == 'e') c = 'E';
            return out;
        }
        default:
            fail(HostErrorKind::Format, "Format specifier was invalid.");
    }
}

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

}  // namespace

// Overflow is set only for well-formed text: "300" for 0 to 255 sets it, while "300x" just returns
// false. On overflow out already holds the value, so callers must heed the result.
bool parseInteger(std::string_view text, long double min, long double max, long double& out,
                  bool& overflow) {
    overflow = false;
    std::string_view s = trimmed(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Catches a lone sign as well as blank text.
    if (s.empty()) return false;
    long double value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        // A long double does not wrap, so an endless run of digits grows large or infinite and
        // still fails the range check.
        value = value * 10 + (c - '0');
    }
    out = negative ? -value : value;
    if (out < min || out > max) {
        overflow = true;
        return false;
    }
    return true;
}

bool parseReal(std::string_view text, double& out) {
    std::string_view s = trimmed(text);
    if (s == "NaN") return out = NAN, true;
    if (s == "Infinity" || s == "+Infinity") return out = INFINITY, true;
    if (s == "-Infinity") return out = -INFINITY, true;
    // from_chars accepts a leading minus but not a plus.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), out);
    // Both tests matter: "1.5x" converts without error but stops early, and "1e999" is consumed
    // whole but out of range. In the first case out has already been changed.
    return error == std::errc() && end == s.data() + s.size();
}

}  // namespace classlib
