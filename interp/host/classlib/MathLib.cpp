/*
 * Fills System.Math with host lambdas that read their arguments as HostObject values and return a
 * new one. Min, Max, Abs and Sign are registered per numeric type in a loop, because their
 * overloads differ by argument type. The one-argument double functions come from a table, and the
 * Round overloads all end in one helper that takes the number of decimals and the tie rule.
 */
#include <cmath>

#include "interp/host/classlib/ClassLibrary.h"
#include "interp/host/classlib/Library.h"
#include "interp/runtime/NativeTypes.h"

using namespace classlib;

namespace {

using Args = std::vector<HostObject>;

// Round half to even, or away from zero; to a number of decimals.
double rounded(double v, int64_t decimals, bool away) {
    // Both 0 and 15 are accepted. The check comes first, so a bad count fails whatever the value
    // is, NaN included.
    if (decimals < 0 || decimals > 15) outOfRange("digits");
    double scale = std::pow(10.0, static_cast<double>(decimals));
    // Moves the last kept decimal to the units place, then back after rounding: 0.125 to 2
    // decimals becomes 12.5, which gives 12 and 0.12 to even, or 13 and 0.13 away from zero.
    double x = decimals ? v * scale : v;
    // nearbyint follows the current floating-point rounding mode, so ties go to even only while
    // that mode is the default; round ignores the mode.
    double r = away ? std::round(x) : std::nearbyint(x);
    return decimals ? r / scale : r;
}

// Meant for the signed integer types only: Abs returns for float and double before asking, and
// INT64 takes the default branch.
int64_t least(NumberType type) {
    switch (type) {
        case NumberType::SBYTE:
            return INT8_MIN;
        case NumberType::INT16:
            return INT16_MIN;
        case NumberType::INT32:
            return INT32_MIN;
        default:
            return INT64_MIN;
    }
}

}  // namespace

void ClassLibrary::addMath() {
    const NativeType& math = define(Kind::Class, "System", "Math", &object());
    // The name hides classlib::real in this method, which is why the lambdas below qualify their
    // calls.
    const NativeType& real = number(NumberType::DOUBLE);
    // The Round overloads compare the mode with 1 to choose away from zero; any other number
    // rounds to even, so the two names must keep their order.
    const NativeType& midpoint =
        defineEnum("System", "MidpointRounding", {"ToEven", "AwayFromZero"});
    // Without this-> the initializer would name the new local itself instead of the member
    // function.
    const NativeType& int32 = this->int32();
    staticField(math, "PI", real, [](const HostObject&) { return HostObject(M_PI); });
    staticField(math, "E", real, [](const HostObject&) { return HostObject(M_E); });
    for (NumberType n : {NumberType::SBYTE, NumberType::BYTE, NumberType::INT16, NumberType::UINT16,
                         NumberType::INT32, NumberType::UINT32, NumberType::INT64,
                         NumberType::UINT64, NumberType::FLOAT, NumberType::DOUBLE}) {
        const NativeType& type = number(n);
        // Max mirrors this. The second argument wins only when strictly smaller, so a tie returns
        // the first.
        staticMethod(math, "Min", {&type, &type}, &type, [](const HostObject&, Args& a) {
            return compare(a[1], a[0]) < 0 ? a[1] : a[0];
        });
        staticMethod(math, "Max", {&type, &type}, &type, [](const HostObject&, Args& a) {
            return compare(a[1], a[0]) > 0 ? a[1] : a[0];
        });
        bool isReal = n == NumberType::FLOAT || n == NumberType::DOUBLE;
        bool isSigned = isReal || n == NumberType::SBYTE || n == NumberType::INT16 ||
                        n == NumberType::INT32 || n == NumberType::INT64;
        // The unsigned types get Min and Max but no Abs or Sign.
        if (!isSigned) continue;
        staticMethod(math, "Abs", {&type}, &type, [&type, isReal](const HostObject&, Args& a) {
            if (isReal) return type.coerce(HostObject(std::fabs(classlib::real(a[0]))));
            // Widened to 64 bits, so negating a narrow value cannot overflow; the check is still
            // per type, as 128 would not fit an SBYTE holding -128. For INT64 it also keeps -v
            // from overflowing.
            int64_t v = integer(a[0]);
            // The type's least value has no positive counterpart.
            if (v == least(type.numberType()))
                fail(HostErrorKind::Overflow,
                     "Negating the minimum value of a twos complement number is invalid.");
            return type.coerce(HostObject(v < 0 ? -v : v));
        });
        staticMethod(math, "Sign", {&type}, &int32, [isReal](const HostObject&, Args& a) {
            double v = classlib::real(a[0]);
            // NaN is neither below nor above zero and would otherwise answer 0.
            if (isReal && std::isnan(v))
                fail(HostErrorKind::Arithmetic,
                     "Function does not accept floating point Not-a-Number values.");
            return HostObject(static_cast<int32_t>(v < 0 ? -1 : v > 0 ? 1 : 0));
        });
    }
    // Each entry is captured by copy, so the registered lambda does not depend on the temporary
    // list the loop walks.
    struct Unary {
        const char* name;
        double (*f)(double);
    };
    for (Unary u : {Unary{"Floor", [](double v) { return std::floor(v); }},
                    Unary{"Ceiling", [](double v) { return std::ceil(v); }},
                    Unary{"Truncate", [](double v) { return std::trunc(v); }},
                    Unary{"Sqrt", [](double v) { return std::sqrt(v); }},
                    Unary{"Exp", [](double v) { return std::exp(v); }},
                    Unary{"Log", [](double v) { return std::log(v); }},
                    Unary{"Log10", [](double v) { return std::log10(v); }},
                    Unary{"Sin", [](double v) { return std::sin(v); }},
                    Unary{"Cos", [](double v) { return std::cos(v); }},
                    Unary{"Tan", [](double v) { return std::tan(v); }},
                    Unary{"Asin", [](double v) { return std::asin(v); }},
                    Unary{"Acos", [](double v) { return std::acos(v); }},
                    Unary{"Atan", [](double v) { return std::atan(v); }}})
        staticMethod(math, u.name, {&real}, &real, [u](const HostObject&, Args& a) {
            return HostObject(u.f(classlib::real(a[0])));
        });
    staticMethod(math, "Pow", {&real, &real}, &real, [](const HostObject&, Args& a) {
        return HostObject(std::pow(classlib::real(a[0]), classlib::real(a[1])));
    });
    staticMethod(math, "Atan2", {&real, &real}, &real, [](const HostObject&, Args& a) {
        return HostObject(std::atan2(classlib::real(a[0]), classlib::real(a[1])));
    });
    // Logarithm to a given base as a quotient of natural logarithms, so Log(8, 2) is about 2.079 /
    // 0.693 = 3 and may differ in the last bits.
    staticMethod(math, "Log", {&real, &real}, &real, [](const HostObject&, Args& a) {
        return HostObject(std::log(classlib::real(a[0])) / std::log(classlib::real(a[1])));
    });
    staticMethod(math, "Round", {&real}, &real, [](const HostObject&, Args& a) {
        return HostObject(rounded(classlib::real(a[0]), 0, false));
    });
    staticMethod(math, "Round", {&real, &int32}, &real, [](const HostObject&, Args& a) {
        return HostObject(rounded(classlib::real(a[0]), integer(a[1]), false));
    });
    staticMethod(math, "Round", {&real, &midpoint}, &real, [](const HostObject&, Args& a) {
        return HostObject(rounded(classlib::real(a[0]), 0, integer(a[1]) == 1));
    });
    staticMethod(math, "Round", {&real, &int32, &midpoint}, &real, [](const HostObject&, Args& a) {
        return HostObject(rounded(classlib::real(a[0]), integer(a[1]), integer(a[2]) == 1));
    });
}
