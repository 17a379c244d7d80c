/*
 * Formats and parses date-times by a pattern, with one tokenizer serving both directions. tokenize
 * splits the pattern into specifier runs and literals and hands each to a callback: format appends
 * the output of formatToken, while parseExact lets readToken move a Reader over the text and fill
 * a Parts. Only after the last token does parseExact resolve the 12-hour clock and the defaults
 * and build the DateTime, so the order of parts in the pattern does not matter.
 */
#include "engine/time/DateTimePattern.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>
#include <string>

namespace engine {
namespace {

// Indexed by month - 1; readToken adds the 1 back.
constexpr std::array<const char*, 12> MonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
// Sunday comes first to match the numbering of DateTime::dayOfWeek.
constexpr std::array<const char*, 7> DayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                 "Thursday", "Friday", "Saturday"};

// One step of a pattern: either a specifier letter repeated `count` times or literal text.
struct Token {
    char letter = 0;  // 0 for literal text
    int count = 0;
    std::string literal;
};

// A letter added here also needs a case in formatToken and readToken, which otherwise pass over it
// silently.
bool isSpecifier(char c) {
    return std::string_view("yMdHhmsfFt").find(c) != std::string_view::npos;
}

// Calls onToken for each token of the pattern, in order.
template <typename F>
void tokenize(std::string_view pattern, F onToken) {
    // Each branch moves i past what it consumed, so the loop header has no increment.
    for (std::size_t i = 0; i < pattern.size();) {
        char c = pattern[i];
        if (isSpecifier(c)) {
            std::size_t end = i;
            while (end < pattern.size() && pattern[end] == c) ++end;
            // The whole run is one token: "yyyy" gives letter y with count 4, not four tokens.
            onToken(Token{c, static_cast<int>(end - i), {}});
            i = end;
        } else if (c == '\'' || c == '"') {
            // Only the same kind of quote closes the literal, so "o'clock" in double quotes keeps
            // its apostrophe. Backslashes have no special meaning inside quotes.
            std::size_t close = pattern.find(c, i + 1);
            if (close == std::string_view::npos) {
                throw std::invalid_argument("date-time pattern has an unclosed quote");
            }
            onToken(Token{0, 0, std::string(pattern.substr(i + 1, close - i - 1))});
            i = close + 1;
        } else if (c == '\\') {
            if (i + 1 >= pattern.size()) {
                throw std::invalid_argument("date-time pattern ends with a backslash");
            }
            onToken(Token{0, 0, std::string(1, pattern[i + 1])});
            i += 2;
        } else if (c == '%') {
            if (i + 1 >= pattern.size() || !isSpecifier(pattern[i + 1])) {
                throw std::invalid_argument("date-time pattern has '%' without a specifier");
            }
            // The count is 1 even when the letter repeats: "%dd" gives two tokens of count 1,
            // whereas "dd" gives one of count 2.
            onToken(Token{pattern[i + 1], 1, {}});
            i += 2;
        } else {
            onToken(Token{0, 0, std::string(1, c)});
            ++i;
        }
    }
}

// Width is a minimum; longer numbers are never cut.
std::string padded(long long value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width) {
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    }
    return digits;
}

// Hours 0 and 12 both show as 12, and 13 shows as 1.
int hour12(int hour) {
    return hour % 12 == 0 ? 12 : hour % 12;
}

// A tick is 100 ns, so a second has exactly seven decimal digits.
void checkFractionWidth(int count) {
    if (count > 7) throw std::invalid_argument("date-time pattern has more than 7 fraction digits");
}

// Padding to seven digits first keeps the leading zeros: 500,000 ticks become "0500000", and two
// digits of that are "05". Extra digits are cut off, not rounded. With trimZeros the result can be
// empty, while a dot before it in the pattern is a separate literal and stays.
std::string fraction(DateTime value, int count, bool trimZeros) {
    checkFractionWidth(count);
    std::string digits =
        padded(value.fractionTicks(), 7).substr(0, static_cast<std::size_t>(count));
    if (trimZeros) {
        while (!digits.empty() && digits.back() == '0') digits.pop_back();
    }
    return digits;
}

std::string formatToken(DateTime value, const Token& t) {
    switch (t.letter) {
        case 0:
            return t.literal;
        case 'y':
            // For 2005, "y" gives 5, "yy" gives 05 and "yyyy" gives 2005.
            return t.count <= 2 ? padded(value.year() % 100, t.count)
                                : padded(value.year(), t.count);
        case 'M':
            if (t.count >= 4) return MonthNames[value.month() - 1];
            if (t.count == 3) return std::string(MonthNames[value.month() - 1]).substr(0, 3);
            return padded(value.month(), t.count);
        case 'd':
            if (t.count >= 4) return DayNames[value.dayOfWeek()];
            if (t.count == 3) return std::string(DayNames[value.dayOfWeek()]).substr(0, 3);
            return padded(value.day(), t.count);
        case 'H':
            // Runs longer than two letters act like two, here and for the other clock parts.
            return padded(value.hour(), std::min(t.count, 2));
        case 'h':
            return padded(hour12(value.hour()), std::min(t.count, 2));
        case 'm':
            return padded(value.minute(), std::min(t.count, 2));
        case 's':
            return padded(value.second(), std::min(t.count, 2));
        case 'f':
            return fraction(value, t.count, false);
        case 'F':
            return fraction(value, t.count, true);
        case 't': {
            std::string marker = value.hour() < 12 ? "AM" : "PM";
            return t.count == 1 ? marker.substr(0, 1) : marker;
        }
    }
    return {};
}

// Reading side: a cursor over the text.
class Reader {
  public:
    // Keeps a view, so the text must outlive the reader.
    explicit Reader(std::string_view text) : text_(text) {}

    // Takes as many digits as it can, up to maxCount, and never gives any back. With the pattern
    // "Hmm" the text "123" fails: H takes "12" and mm finds only one digit. A minCount of 0
    // accepts no digits and returns 0.
    int digits(int minCount, int maxCount) {
        int value = 0;
        int count = 0;
        while (count < maxCount && pos_ < text_.size() &&
               std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
            value = value * 10 + (text_[pos_] - '0');
            ++pos_;
            ++count;
        }
        if (count < minCount) fail("expected a number");
        return value;
    }

    void literal(std::string_view expected) {
        // pos_ never passes the end of the text, so substr cannot throw; text that is too short
        // just compares unequal.
        if (text_.substr(pos_, expected.size()) != expected) {
            fail("expected '" + std::string(expected) + "'");
        }
        pos_ += expected.size();
    }

    template <std::size_t N>
    int name(const std::array<const char*, N>& names, bool abbreviated) {
        // Matching is case-sensitive, and the result is a zero-based index.
        for (std::size_t i = 0; i < N; ++i) {
            std::string candidate = abbreviated ? std::string(names[i]).substr(0, 3) : names[i];
            if (text_.substr(pos_, candidate.size()) == candidate) {
                pos_ += candidate.size();
                return static_cast<int>(i);
            }
        }
        fail("expected a name");
        return 0;
    }

    bool atEnd() const { return pos_ == text_.size(); }

    [[noreturn]] void fail(const std::string& why) const {
        throw std::invalid_argument("date-time text \"" + std::string(text_) +
                                    "\" does not match its pattern at " + std::to_string(pos_) +
                                    ": " + why);
    }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// The value -1 marks a part the pattern did not supply, which parseExact must tell apart from a
// parsed 0. If a pattern repeats a part, the later value wins.
struct Parts {
    int year = -1, month = -1, day = -1;
    int hour = 0, minute = 0, second = 0;
    long long fractionTicks = 0;
    int hour12 = -1;
    int pm = -1;
};

// For `f` exactly `count` digits are required, and the loop scales them to ticks: "050" under
// "fff" is 50, then four times ten, 500,000 ticks.
long long readFraction(Reader& reader, int count, bool optional) {
    checkFractionWidth(count);
    long long value = reader.digits(optional ? 0 : count, count);
    for (int i = count; i < 7; ++i) value *= 10;
    return value;
}

// Two-digit years 00 to 29 are this century's, 30 to 99 the last one's.
int twoDigitYear(int value) {
    return value < 30 ? 2000 + value : 1900 + value;
}

void readToken(Reader& reader, const Token& t, Parts& p) {
    // A single letter accepts one or two digits; a repeated one demands two.
    int fixed = t.count >= 2 ? 2 : 1;
    switch (t.letter) {
        case 0:
            reader.literal(t.literal);
            return;
        case 'y':
            // "yyy" accepts three or four digits, while "yyyy" takes exactly four. One or two
            // letters lose the century, so 1925 written as "25" reads back as 2025.
            p.year = t.count <= 2 ? twoDigitYear(reader.digits(t.count, 2))
                                  : reader.digits(t.count, std::max(t.count, 4));
            return;
        case 'M':
            p.month =
                t.count >= 3 ? reader.name(MonthNames, t.count == 3) + 1 : reader.digits(fixed, 2);
            return;
        case 'd':
            if (t.count >= 3) {
                // The weekday must be a valid name but is not stored, so it is not compared with
                // the date.
                reader.name(DayNames, t.count == 3);
            } else {
                p.day = reader.digits(fixed, 2);
            }
            return;
        case 'H':
            p.hour = reader.digits(fixed, 2);
            return;
        case 'h':
            // Kept apart from hour because the AM/PM marker may come later in the text.
            p.hour12 = reader.digits(fixed, 2);
            return;
        case 'm':
            p.minute = reader.digits(fixed, 2);
            return;
        case 's':
            p.second = reader.digits(fixed, 2);
            return;
        case 'f':
        case 'F':
            p.fractionTicks = readFraction(reader, t.count, t.letter == 'F');
            return;
        case 't':
            p.pm = reader.name(std::array<const char*, 2>{"AM", "PM"}, t.count == 1);
            return;
    }
}

}  // namespace

std::string DateTimePattern::format(DateTime value, std::string_view pattern) {
    std::string out;
    tokenize(pattern, [&](const Token& t) { out += formatToken(value, t); });
    return out;
}

DateTime DateTimePattern::parseExact(std::string_view text, std::string_view pattern,
                                     DateTime defaultDate) {
    Reader reader(text);
    Parts p;
    tokenize(pattern, [&](const Token& t) { readToken(reader, t, p); });
    if (!reader.atEnd()) reader.fail("text left over");
    // A 12-hour value overrides one read by H. Taking it modulo 12 first makes 12 AM hour 0 and 12
    // PM hour 12, while 3 PM gives 15. Without a marker the hour counts as morning.
    if (p.hour12 >= 0) {
        if (p.hour12 < 1 || p.hour12 > 12) reader.fail("hour out of range");
        p.hour = p.hour12 % 12 + (p.pm == 1 ? 12 : 0);
    } else if (p.pm == 1 && p.hour < 12) {
        // A 24-hour value with a PM marker moves only when it is below 12: 3 becomes 15, and 15
        // stays.
        p.hour += 12;
    }
    // make checks the mixed result, so a default day of 31 combined with a parsed February throws.
    DateTime day = DateTime::make(
        p.year < 0 ? defaultDate.year() : p.year, p.month < 0 ? defaultDate.month() : p.month,
        p.day < 0 ? defaultDate.day() : p.day, p.hour, p.minute, p.second);
    // The fraction is below one second, so adding it cannot change the other parts or leave the
    // calendar range.
    return day.addTicks(p.fractionTicks);
}

}  // namespace engine
