/*
 * Registers System.TimeSpan and System.DateTime for interpreted code. Both are held as a Ticks
 * object whose type tells them apart: a span is a signed duration, a date counts from midnight of
 * 0001-01-01. The registered callbacks unwrap their operands with ticksOf, compute on plain
 * integers and wrap the result with spanOf, or with dateAt, which also checks the range. Calendar
 * fields go through daysFrom and its inverse civilFrom, and text through spanText and dateText.
 * The helper lambdas are captured by value because the callbacks run after addTimes has returned.
 */
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "interp/host/classlib/ClassLibrary.h"
#include "interp/host/classlib/Library.h"
#include "interp/runtime/NativeTypes.h"

using namespace classlib;

namespace {

using Args = std::vector<HostObject>;

// A millisecond is 10000 ticks, and the larger units multiply up from it in int64_t, which gives
// 864000000000 ticks for a day.
constexpr int64_t ticksPerMs = 10000;
constexpr int64_t ticksPerSecond = ticksPerMs * 1000;
constexpr int64_t ticksPerMinute = ticksPerSecond * 60;
constexpr int64_t ticksPerHour = ticksPerMinute * 60;
constexpr int64_t ticksPerDay = ticksPerHour * 24;
// The last tick of 9999-12-31: years 1 to 9999 hold 3652059 days, and the first tick after them is
// already out of range.
constexpr int64_t maxDateTicks = 3652059 * ticksPerDay - 1;

// A time span or a date, both a count of 100-nanosecond ticks; compared by it.
class Ticks : public LibraryObject {
  public:
    Ticks(const NativeType& type, int64_t ticks) : LibraryObject(type), ticks(ticks) {}
    std::string toText() const override;
    bool equals(const LibraryObject& other) const override {
        const auto* t = dynamic_cast<const Ticks*>(&other);
        // The type is compared too, so a span and a date with the same count are not equal.
        return t && &t->type() == &type() && t->ticks == ticks;
    }
    // Leaves the type out, which is still consistent with equals: equal objects have equal counts
    // and so equal hashes, while a span and a date may share one.
    std::size_t hash() const override { return std::hash<int64_t>()(ticks); }
    bool isDate() const { return type().name() == "DateTime"; }

    // Fixed at construction, so arithmetic makes a new object and sharing one between holders
    // cannot change a value.
    const int64_t ticks;
};

// Does not tell a span from a date; the parameter types given at registration do that.
int64_t ticksOf(const HostObject& v) {
    return as<Ticks>(v).ticks;
}

// Pads to at least two digits and cuts nothing, so 5 gives "05" and 123 stays "123". The buffer
// has room for any 64-bit value with its sign.
std::string twoDigits(int64_t v) {
    char b[24];
    std::snprintf(b, sizeof b, "%02lld", static_cast<long long>(v));
    return b;
}

struct Civil {
    int64_t year, month, day;
};

// Days since 0001-01-01 and the calendar date, proleptic Gregorian.
int64_t daysFrom(int64_t y, int64_t m, int64_t d) {
    // Years are counted from March here, so January and February belong to the year before and a
    // leap day falls at the very end of its year.
    y -= m <= 2;
    // An era is 400 years or 146097 days, after which the calendar repeats. Subtracting 399 first
    // makes the division round down for negative years.
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    // Days before the month, with March as 0. The formula follows the pattern of 31 and 30 day
    // months: April gives (153 + 2) / 5 = 31 and May (306 + 2) / 5 = 61.
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 306;  // day 0 is 0000-03-01 shifted to 0001-01-01
}

// Undoes daysFrom. Day 738944 becomes 739250 after the shift, which is era 5 and day 8765 within
// it, then year 23 and day 365 of that March-based year, and so 2024-02-29.
Civil civilFrom(int64_t days) {
    days += 306;
    int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    int64_t doe = days - era * 146097;
    // The corrections remove the leap days so that dividing by 365 gives 0 to 399. On the last day
    // of an era, 146096 - 100 + 4 - 1 = 145999, which still gives 399 and not 400.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months from March, 0 to 11, so 10 and 11 are January and February, for which the year is
    // raised by one again at the end.
    int64_t mp = (5 * doy + 2) / 153;
    int64_t d = doy - (153 * mp + 2) / 5 + 1;
    int64_t m = mp < 10 ? mp + 3 : mp - 9;
    return {yoe + era * 400 + (m <= 2), m, d};
}

bool leap(int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must be 1 to 12, since it indexes the table; callers check it first.
int64_t daysIn(int64_t y, int64_t m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : days[m - 1];
}

// The order of the tests matters: the month is known to be in range before daysIn uses it. The
// result is midnight at the start of the day.
int64_t dateTicks(int64_t y, int64_t m, int64_t d) {
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > daysIn(y, m))
        fail(HostErrorKind::ArgumentOutOfRange,
             "Year, Month, and Day parameters describe an un-representable DateTime.");
    return (daysFrom(y, m, d) - daysFrom(1, 1, 1)) * ticksPerDay;
}

// Expects the count of a valid date, zero or more, for which the division rounds down to the day
// that contains it.
Civil dateOf(int64_t ticks) {
    return civilFrom(ticks / ticksPerDay + daysFrom(1, 1, 1));
}

// Writes [-][d.]hh:mm:ss[.fffffff]; the day and fraction parts appear only when they are not zero.
// A count of 900615000000 gives "1.01:01:01.5000000".
std::string spanText(int64_t ticks) {
    std::string out = ticks < 0 ? "-" : "";
    // Negated as unsigned because the magnitude of INT64_MIN does not fit in int64_t.
    uint64_t t = ticks < 0 ? 0 - static_cast<uint64_t>(ticks) : static_cast<uint64_t>(ticks);
    uint64_t days = t / ticksPerDay;
    if (days) out += std::to_string(days) + ".";
    out += twoDigits(t / ticksPerHour % 24) + ":" + twoDigits(t / ticksPerMinute % 60) + ":" +
           twoDigits(t / ticksPerSecond % 60);
    // Seven digits cover every tick of a second; the leading zeros keep 5000 ticks as ".0005000".
    if (uint64_t fraction = t % ticksPerSecond) {
        char b[16];
        std::snprintf(b, sizeof b, ".%07llu", static_cast<unsigned long long>(fraction));
        out += b;
    }
    return out;
}

// The custom date formats hot-fix code uses: yyyy yy MM M dd d HH H hh h mm m ss s fff tt.
std::string dateText(int64_t ticks, std::string_view format) {
    Civil c = dateOf(ticks);
    int64_t hour = ticks / ticksPerHour % 24, minute = ticks / ticksPerMinute % 60,
            second = ticks / ticksPerSecond % 60;
    int64_t ms = ticks / ticksPerMs % 1000;
    std::string out;
    // Each pass takes a whole run of one letter, since its length n selects the form: "M" writes 3
    // where "MM" writes 03.
    for (std::size_t i = 0; i < format.size();) {
        char f = format[i];
        std::size_t n = 1;
        while (i + n < format.size() && format[i + n] == f) ++n;
        auto number = [&](int64_t v) { out += n >= 2 ? twoDigits(v) : std::to_string(v); };
        switch (f) {
            case 'y':
                out += n >= 4 ? std::to_string(c.year) : twoDigits(c.year % 100);
                break;
            case 'M':
                number(c.month);
                break;
            case 'd':
                number(c.day);
                break;
            case 'H':
                number(hour);
                break;
            case 'h':
                // On the 12-hour clock both midnight and noon are written as 12, and 13 becomes 1.
                number(hour % 12 == 0 ? 12 : hour % 12);
                break;
            case 'm':
                number(minute);
                break;
            case 's':
                number(second);
                break;
            case 'f': {
                char b[8];
                std::snprintf(b, sizeof b, "%03lld", static_cast<long long>(ms));
                // The milliseconds are padded to three digits first and then cut, not rounded: 57
                // ms is "057" for fff and "05" for ff.
                out += std::string(b).substr(0, std::min<std::size_t>(n, 3));
                break;
            }
            case 't':
                out += hour < 12 ? (n >= 2 ? "AM" : "A") : (n >= 2 ? "PM" : "P");
                break;
            default:
                // Separators and letters without a meaning here are copied as often as they occur.
                out.append(n, f);
        }
        i += n;
    }
    return out;
}

std::string Ticks::toText() const {
    return isDate() ? dateText(ticks, "MM/dd/yyyy HH:mm:ss") : spanText(ticks);
}

[[noreturn]] void tooLong() {
    fail(HostErrorKind::Overflow, "TimeSpan overflowed because the duration is too long.");
}

// A double count of a unit as ticks, rounded to the millisecond as the core library does.
int64_t interval(double value, int64_t unitMs) {
    if (std::isnan(value))
        fail(HostErrorKind::Argument,
             "TimeSpan does not accept floating point Not-a-Number values.");
    double ms = value * static_cast<double>(unitMs);
    // The cast below truncates toward zero, so adding half with the sign of the value rounds to
    // the nearest millisecond, halves away from zero: 0.4 ms gives 0, and -1.5 ms gives -2.
    ms += ms >= 0 ? 0.5 : -0.5;
    // The bound is the largest whole number of milliseconds whose tick count fits in int64_t. It
    // is tested before the cast, which would be undefined for a double out of range, and it
    // rejects infinities as well.
    if (ms > 922337203685477.0 || ms < -922337203685477.0)
        fail(HostErrorKind::Overflow, "TimeSpan overflowed because the duration is too long.");
    return static_cast<int64_t>(ms) * ticksPerMs;
}

int64_t addMonths(int64_t ticks, int64_t months) {
    if (months < -120000 || months > 120000) outOfRange("months");
    Civil c = dateOf(ticks);
    // Months on one zero-based scale, so crossing a year needs no special case: January 2024 plus
    // 1 is 24289, which splits into year 2024 and month 2.
    int64_t index = c.year * 12 + (c.month - 1) + months;
    int64_t y = index / 12, m = index % 12 + 1;
    // Must precede daysIn, because a negative index can leave m outside 1 to 12.
    if (y < 1 || y > 9999) outOfRange("months");
    // The day is held to the length of the target month, so January 31 plus one month is February
    // 29 in 2024 and February 28 in 2023. The time of day is carried over unchanged.
    return dateTicks(y, m, std::min(c.day, daysIn(y, m))) + ticks % ticksPerDay;
}

}  // namespace

void ClassLibrary::addTimes() {
    const NativeType& valueType = core("System.ValueType");
    const NativeType& span = define(Kind::ValueType, "System", "TimeSpan", &valueType);
    const NativeType& date = define(Kind::ValueType, "System", "DateTime", &valueType);
    const NativeType& dayOfWeek = core("System.DayOfWeek");
    const NativeType& int64 = number(NumberType::INT64);
    const NativeType& real = number(NumberType::DOUBLE);
    const NativeType& int32 = this->int32();
    const NativeType& boolean = this->boolean();
    const NativeType* s = &text();
    const NativeType* sp = &span;
    const NativeType* dt = &date;
    // Any int64_t is a valid span, so nothing is checked here; sums that may overflow are tested
    // in add and subtract.
    auto spanOf = [sp](int64_t ticks) { return make<Ticks>(*sp, ticks); };
    // Dates other than the zero default are made here, which keeps a DateTime's count between 0
    // and maxDateTicks. The calendar helpers rely on that.
    auto dateAt = [dt](int64_t ticks) {
        if (ticks < 0 || ticks > maxDateTicks)
            fail(HostErrorKind::ArgumentOutOfRange,
                 "The added or subtracted value results in an un-representable DateTime.");
        return make<Ticks>(*dt, ticks);
    };
    auto i = [](const HostObject& v) { return integer(v); };
    // Their defaults are zero ticks, which boxing and fresh locals and elements hold.
    for (const NativeType* t : {sp, dt}) setDefault(*t, [t] { return make<Ticks>(*t, 0); });

    // Both: comparison operators, CompareTo, Equals, Ticks.
    for (const NativeType* t : {sp, dt}) {
        // A name with its test on the two counts. The tests capture nothing, so they convert to
        // plain function pointers and one callback serves all six operators.
        struct Op {
            const char* name;
            bool (*test)(int64_t, int64_t);
        };
        for (Op op : {Op{"op_Equality", [](int64_t a, int64_t b) { return a == b; }},
                      Op{"op_Inequality", [](int64_t a, int64_t b) { return a != b; }},
                      Op{"op_LessThan", [](int64_t a, int64_t b) { return a < b; }},
                      Op{"op_GreaterThan", [](int64_t a, int64_t b) { return a > b; }},
                      Op{"op_LessThanOrEqual", [](int64_t a, int64_t b) { return a <= b; }},
                      Op{"op_GreaterThanOrEqual", [](int64_t a, int64_t b) { return a >= b; }}})
            staticMethod(*t, op.name, {t, t}, &boolean, [op](const HostObject&, Args& a) {
                return HostObject(op.test(ticksOf(a[0]), ticksOf(a[1])));
            });
        method(*t, "CompareTo", {t}, &int32, [](const HostObject& self, Args& a) {
            int64_t x = ticksOf(self), y = ticksOf(a[0]);
            // Compares instead of subtracting, as the difference of two distant spans could
            // overflow.
            return HostObject(x < y ? -1 : x > y ? 1 : 0);
        });
        method(*t, "Equals", {t}, &boolean, [](const HostObject& self, Args& a) {
            return HostObject(ticksOf(self) == ticksOf(a[0]));
        });
        // The argument may be an object of any type here, so it goes through the general equal
        // rather than ticksOf.
        method(*t, "Equals", {&object()}, &boolean,
               [](const HostObject& self, Args& a) { return HostObject(equal(self, a[0])); });
        method(*t, "GetHashCode", {}, &int32,
               [](const HostObject& self, Args&) { return HostObject(hashOf(self)); });
        method(*t, "get_Ticks", {}, &int64,
               [](const HostObject& self, Args&) { return HostObject(ticksOf(self)); });
        method(*t, "ToString", {}, s,
               [](const HostObject& self, Args&) { return HostObject::text(self.toText()); });
    }

    constructor(span, {&int64},
                [spanOf](const HostObject&, Args& a) { return spanOf(integer(a[0])); });
    // Hours, minutes and seconds are summed without a limit on each part, so (0, 90, 0) is
    // 54000000000 ticks and reads back as 1 hour and 30 minutes. The longer overloads put days in
    // front and milliseconds at the end.
    constructor(span, {&int32, &int32, &int32}, [spanOf, i](const HostObject&, Args& a) {
        return spanOf(i(a[0]) * ticksPerHour + i(a[1]) * ticksPerMinute + i(a[2]) * ticksPerSecond);
    });
    constructor(span, {&int32, &int32, &int32, &int32}, [spanOf, i](const HostObject&, Args& a) {
        return spanOf(i(a[0]) * ticksPerDay + i(a[1]) * ticksPerHour + i(a[2]) * ticksPerMinute +
                      i(a[3]) * ticksPerSecond);
    });
    constructor(span, {&int32, &int32, &int32, &int32, &int32},
                [spanOf, i](const HostObject&, Args& a) {
                    return spanOf(i(a[0]) * ticksPerDay + i(a[1]) * ticksPerHour +
                                  i(a[2]) * ticksPerMinute + i(a[3]) * ticksPerSecond +
                                  i(a[4]) * ticksPerMs);
                });
    // The unit divides the count and the modulo wraps it into the next larger unit; 0 means no
    // wrapping, as days have no larger unit.
    struct Part {
        const char* name;
        int64_t unit, modulo;
    };
    for (Part p : {Part{"get_Days", ticksPerDay, 0}, Part{"get_Hours", ticksPerHour, 24},
                   Part{"get_Minutes", ticksPerMinute, 60}, Part{"get_Seconds", ticksPerSecond, 60},
                   Part{"get_Milliseconds", ticksPerMs, 1000}})
        method(span, p.name, {}, &int32, [p](const HostObject& self, Args&) {
            // Division and remainder both truncate toward zero, so the parts of a negative span
            // share its sign: minus 90 minutes has hours -1 and minutes -30.
            int64_t v = ticksOf(self) / p.unit;
            return HostObject(static_cast<int32_t>(p.modulo ? v % p.modulo : v));
        });
    // Pairs the getter for the whole span in one unit with the factory that takes that unit, so
    // the two use the same factor.
    struct Unit {
        const char* total;
        const char* from;
        int64_t ticks;
    };
    for (Unit u : {Unit{"get_TotalDays", "FromDays", ticksPerDay},
                   Unit{"get_TotalHours", "FromHours", ticksPerHour},
                   Unit{"get_TotalMinutes", "FromMinutes", ticksPerMinute},
                   Unit{"get_TotalSeconds", "FromSeconds", ticksPerSecond},
                   Unit{"get_TotalMilliseconds", "FromMilliseconds", ticksPerMs}}) {
        method(span, u.total, {}, &real, [u](const HostObject& self, Args&) {
            return HostObject(static_cast<double>(ticksOf(self)) / static_cast<double>(u.ticks));
        });
        staticMethod(span, u.from, {&real}, &span, [u, spanOf](const HostObject&, Args& a) {
            // The namespace is spelled out because the local real, the DOUBLE type, hides the
            // function. interval wants the unit in milliseconds, so FromHours(1.5) passes 3600000
            // and yields 54000000000 ticks.
            return spanOf(interval(classlib::real(a[0]), u.ticks / ticksPerMs));
        });
    }
    staticMethod(span, "FromTicks", {&int64}, &span,
                 [spanOf](const HostObject&, Args& a) { return spanOf(integer(a[0])); });
    staticField(span, "Zero", span, [spanOf](const HostObject&) { return spanOf(0); });
    staticField(span, "MaxValue", span, [spanOf](const HostObject&) { return spanOf(INT64_MAX); });
    staticField(span, "MinValue", span, [spanOf](const HostObject&) { return spanOf(INT64_MIN); });
    // Tests for overflow in the addition itself, so a sum beyond 64 bits raises the Overflow error
    // instead of wrapping.
    auto add = [spanOf](int64_t a, int64_t b) {
        int64_t out;
        if (__builtin_add_overflow(a, b, &out)) tooLong();
        return spanOf(out);
    };
    auto subtract = [spanOf](int64_t a, int64_t b) {
        int64_t out;
        if (__builtin_sub_overflow(a, b, &out)) tooLong();
        return spanOf(out);
    };
    // Describes operator and instance forms together: a static one finds both operands in the
    // arguments, an instance one takes self as the left operand.
    struct Sum {
        const char* name;
        bool isStatic, subtracts;
    };
    for (Sum sum : {Sum{"op_Addition", true, false}, Sum{"Add", false, false},
                    Sum{"op_Subtraction", true, true}, Sum{"Subtract", false, true}}) {
        auto call = [add, subtract, sum](const HostObject& self, Args& a) {
            int64_t left = ticksOf(sum.isStatic ? a[0] : self);
            int64_t right = ticksOf(sum.isStatic ? a[1] : a[0]);
            return sum.subtracts ? subtract(left, right) : add(left, right);
        };
        sum.isStatic ? staticMethod(span, sum.name, {sp, sp}, sp, call)
                     : method(span, sum.name, {sp}, sp, call);
    }
    // Negation is written as 0 minus the value so that it shares the overflow test: negating the
    // MinValue span fails, as its positive count does not fit.
    staticMethod(span, "op_UnaryNegation", {sp}, sp,
                 [subtract](const HostObject&, Args& a) { return subtract(0, ticksOf(a[0])); });
    method(span, "Negate", {}, sp,
           [subtract](const HostObject& self, Args&) { return subtract(0, ticksOf(self)); });
    method(span, "Duration", {}, sp, [subtract, spanOf](const HostObject& self, Args&) {
        int64_t t = ticksOf(self);
        // Only a negative span is negated, and it passes through the same test, so MinValue has no
        // Duration.
        return t < 0 ? subtract(0, t) : spanOf(t);
    });

    constructor(date, {&int64},
                [dateAt](const HostObject&, Args& a) { return dateAt(integer(a[0])); });
    constructor(date, {&int32, &int32, &int32}, [dateAt, i](const HostObject&, Args& a) {
        return dateAt(dateTicks(i(a[0]), i(a[1]), i(a[2])));
    });
    // Ticks since midnight. Each part must lie in its clock range, unlike in the span
    // constructors, so hour 24 or second 60 is refused rather than carried over.
    auto clock = [](int64_t h, int64_t m, int64_t sec, int64_t ms) {
        if (h < 0 || h > 23 || m < 0 || m > 59 || sec < 0 || sec > 59 || ms < 0 || ms > 999)
            fail(HostErrorKind::ArgumentOutOfRange,
                 "Hour, Minute, and Second parameters describe an un-representable DateTime.");
        return h * ticksPerHour + m * ticksPerMinute + sec * ticksPerSecond + ms * ticksPerMs;
    };
    constructor(date, {&int32, &int32, &int32, &int32, &int32, &int32},
                [dateAt, clock, i](const HostObject&, Args& a) {
                    return dateAt(dateTicks(i(a[0]), i(a[1]), i(a[2])) +
                                  clock(i(a[3]), i(a[4]), i(a[5]), 0));
                });
    constructor(date, {&int32, &int32, &int32, &int32, &int32, &int32, &int32},
                [dateAt, clock, i](const HostObject&, Args& a) {
                    return dateAt(dateTicks(i(a[0]), i(a[1]), i(a[2])) +
                                  clock(i(a[3]), i(a[4]), i(a[5]), i(a[6])));
                });
    // Readers that work on the count alone. Dates are never negative, so the remainders fall
    // directly into the clock ranges.
    struct DatePart {
        const char* name;
        int64_t (*read)(int64_t ticks);
    };
    for (DatePart p : {DatePart{"get_Year", [](int64_t t) { return dateOf(t).year; }},
                       DatePart{"get_Month", [](int64_t t) { return dateOf(t).month; }},
                       DatePart{"get_Day", [](int64_t t) { return dateOf(t).day; }},
                       DatePart{"get_Hour", [](int64_t t) { return t / ticksPerHour % 24; }},
                       DatePart{"get_Minute", [](int64_t t) { return t / ticksPerMinute % 60; }},
                       DatePart{"get_Second", [](int64_t t) { return t / ticksPerSecond % 60; }},
                       DatePart{"get_Millisecond", [](int64_t t) { return t / ticksPerMs % 1000; }},
                       DatePart{"get_DayOfYear", [](int64_t t) {
                                    // Counts from 1, hence the added one: 2024-02-29 lies 59 days
                                    // after January 1 and is day 60.
                                    Civil c = dateOf(t);
                                    return daysFrom(c.year, c.month, c.day) -
                                           daysFrom(c.year, 1, 1) + 1;
                                }}})
        method(date, p.name, {}, &int32, [p](const HostObject& self, Args&) {
            return HostObject(static_cast<int32_t>(p.read(ticksOf(self))));
        });
    method(date, "get_DayOfWeek", {}, &dayOfWeek, [&dayOfWeek](const HostObject& self, Args&) {
        // The added one turns day 0 into 1 for Monday, with Sunday as 0. For 2024-02-29, day
        // 738944, the remainder is 4, a Thursday.
        return dayOfWeek.enumValue((ticksOf(self) / ticksPerDay + 1) %
                                   7);  // 0001-01-01 was a Monday
    });
    method(date, "get_Date", {}, dt, [dateAt](const HostObject& self, Args&) {
        // The integer division drops the time of day, and multiplying back gives midnight of the
        // same day.
        return dateAt(ticksOf(self) / ticksPerDay * ticksPerDay);
    });
    method(date, "get_TimeOfDay", {}, sp,
           [spanOf](const HostObject& self, Args&) { return spanOf(ticksOf(self) % ticksPerDay); });
    // Reuses Unit for the name and factor only; the total getter has no counterpart on a date, so
    // it stays null.
    for (Unit u :
         {Unit{nullptr, "AddDays", ticksPerDay}, Unit{nullptr, "AddHours", ticksPerHour},
          Unit{nullptr, "AddMinutes", ticksPerMinute}, Unit{nullptr, "AddSeconds", ticksPerSecond},
          Unit{nullptr, "AddMilliseconds", ticksPerMs}})
        method(date, u.from, {&real}, dt, [u, dateAt](const HostObject& self, Args& a) {
            // The amount is rounded to a whole millisecond before it is added, so
            // AddSeconds(0.0004) leaves the date as it is.
            return dateAt(ticksOf(self) + interval(classlib::real(a[0]), u.ticks / ticksPerMs));
        });
    method(date, "AddTicks", {&int64}, dt, [dateAt](const HostObject& self, Args& a) {
        return dateAt(ticksOf(self) + integer(a[0]));
    });
    method(date, "AddMonths", {&int32}, dt, [dateAt](const HostObject& self, Args& a) {
        return dateAt(addMonths(ticksOf(self), integer(a[0])));
    });
    method(date, "AddYears", {&int32}, dt, [dateAt](const HostObject& self, Args& a) {
        // This limit equals the 120000 months that addMonths accepts, and testing it here makes
        // the error name "years". February 29 plus one year becomes February 28 through the day
        // limit in addMonths.
        if (integer(a[0]) < -10000 || integer(a[0]) > 10000) outOfRange("years");
        return dateAt(addMonths(ticksOf(self), integer(a[0]) * 12));
    });
    method(date, "Add", {sp}, dt, [dateAt](const HostObject& self, Args& a) {
        return dateAt(ticksOf(self) + ticksOf(a[0]));
    });
    method(date, "Subtract", {sp}, dt, [dateAt](const HostObject& self, Args& a) {
        return dateAt(ticksOf(self) - ticksOf(a[0]));
    });
    method(date, "Subtract", {dt}, sp, [spanOf](const HostObject& self, Args& a) {
        // Both counts lie within the date range, so the difference fits in int64_t; it is negative
        // when the argument is the later date.
        return spanOf(ticksOf(self) - ticksOf(a[0]));
    });
    staticMethod(date, "op_Addition", {dt, sp}, dt, [dateAt](const HostObject&, Args& a) {
        return dateAt(ticksOf(a[0]) + ticksOf(a[1]));
    });
    staticMethod(date, "op_Subtraction", {dt, sp}, dt, [dateAt](const HostObject&, Args& a) {
        return dateAt(ticksOf(a[0]) - ticksOf(a[1]));
    });
    staticMethod(date, "op_Subtraction", {dt, dt}, sp, [spanOf](const HostObject&, Args& a) {
        return spanOf(ticksOf(a[0]) - ticksOf(a[1]));
    });
    staticMethod(date, "IsLeapYear", {&int32}, &boolean, [](const HostObject&, Args& a) {
        if (integer(a[0]) < 1 || integer(a[0]) > 9999) outOfRange("year");
        return HostObject(leap(integer(a[0])));
    });
    staticMethod(date, "DaysInMonth", {&int32, &int32}, &int32, [](const HostObject&, Args& a) {
        // daysIn indexes its table with the month, so it has to be tested before the call.
        if (integer(a[1]) < 1 || integer(a[1]) > 12) outOfRange("month");
        return HostObject(static_cast<int32_t>(daysIn(integer(a[0]), integer(a[1]))));
    });
    method(date, "ToString", {s}, s, [](const HostObject& self, Args& a) {
        // A null format falls back to the default text, the same as ToString without arguments.
        return HostObject::text(a[0].isNull() ? self.toText()
                                              : dateText(ticksOf(self), *a[0].textValue()));
    });
    staticField(date, "MinValue", date, [dateAt](const HostObject&) { return dateAt(0); });
    staticField(date, "MaxValue", date,
                [dateAt](const HostObject&) { return dateAt(maxDateTicks); });
    // The clock: ticks of the Unix epoch plus the system time; local time through the C library.
    auto now = [dateAt](bool local) {
        using namespace std::chrono;
        // One microsecond is 10 ticks, so the clock is read in steps of 10 ticks.
        int64_t unix =
            duration_cast<microseconds>(system_clock::now().time_since_epoch()).count() * 10;
        int64_t offset = 0;
        if (local) {
            std::time_t t = std::time(nullptr);
            std::tm tm{};
            localtime_r(&t, &tm);
            // The offset is in seconds east of UTC, daylight saving included, and negative to the
            // west: one hour ahead adds 36000000000 ticks.
            offset = static_cast<int64_t>(tm.tm_gmtoff) * ticksPerSecond;
        }
        // The system clock counts from 1970, so the ticks from year 1 up to that date are added.
        return dateAt(dateTicks(1970, 1, 1) + unix + offset);
    };
    staticMethod(date, "get_Now", {}, dt, [now](const HostObject&, Args&) { return now(true); });
    staticMethod(date, "get_UtcNow", {}, dt,
                 [now](const HostObject&, Args&) { return now(false); });
    staticMethod(date, "get_Today", {}, dt, [now, dateAt](const HostObject&, Args&) {
        // Truncates the local time, not UTC, so the day changes at local midnight.
        return dateAt(ticksOf(now(true)) / ticksPerDay * ticksPerDay);
    });
}
