/*
 * Builds display texts from templates, measures and tests strings, and keeps a key=value text
 * table. The formateStr() overloads fill a static builder, replace placeholders in it one after
 * another and return a copy, so the next call may reuse the buffer. compositeFormat() instead
 * scans its pattern once and writes to a local string. setData() has to run before getValue() can
 * find a text key, and the table then lasts until reset().
 */
#include "data/LanUtil.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "engine/codec/Strings.h"
#include "engine/codec/Utf8.h"

namespace {

// Both ends are included. NumberRanges must stay sorted and free of overlaps, because the binary
// search in isNumberCharacter() relies on it.
struct Range {
    char32_t first;
    char32_t last;
};

// Code points of the Unicode categories Nd, Nl and No.
constexpr Range NumberRanges[] = {
    {0x0030, 0x0039},   {0x00B2, 0x00B3},   {0x00B9, 0x00B9},   {0x00BC, 0x00BE},
    {0x0660, 0x0669},   {0x06F0, 0x06F9},   {0x07C0, 0x07C9},   {0x0966, 0x096F},
    {0x09E6, 0x09EF},   {0x09F4, 0x09F9},   {0x0A66, 0x0A6F},   {0x0AE6, 0x0AEF},
    {0x0B66, 0x0B6F},   {0x0B72, 0x0B77},   {0x0BE6, 0x0BF2},   {0x0C66, 0x0C6F},
    {0x0C78, 0x0C7E},   {0x0CE6, 0x0CEF},   {0x0D58, 0x0D5E},   {0x0D66, 0x0D78},
    {0x0DE6, 0x0DEF},   {0x0E50, 0x0E59},   {0x0ED0, 0x0ED9},   {0x0F20, 0x0F33},
    {0x1040, 0x1049},   {0x1090, 0x1099},   {0x1369, 0x137C},   {0x16EE, 0x16F0},
    {0x17E0, 0x17E9},   {0x17F0, 0x17F9},   {0x1810, 0x1819},   {0x1946, 0x194F},
    {0x19D0, 0x19DA},   {0x1A80, 0x1A89},   {0x1A90, 0x1A99},   {0x1B50, 0x1B59},
    {0x1BB0, 0x1BB9},   {0x1C40, 0x1C49},   {0x1C50, 0x1C59},   {0x2070, 0x2070},
    {0x2074, 0x2079},   {0x2080, 0x2089},   {0x2150, 0x2182},   {0x2185, 0x2189},
    {0x2460, 0x249B},   {0x24EA, 0x24FF},   {0x2776, 0x2793},   {0x2CFD, 0x2CFD},
    {0x3007, 0x3007},   {0x3021, 0x3029},   {0x3038, 0x303A},   {0x3192, 0x3195},
    {0x3220, 0x3229},   {0x3248, 0x324F},   {0x3251, 0x325F},   {0x3280, 0x3289},
    {0x32B1, 0x32BF},   {0xA620, 0xA629},   {0xA6E6, 0xA6EF},   {0xA830, 0xA835},
    {0xA8D0, 0xA8D9},   {0xA900, 0xA909},   {0xA9D0, 0xA9D9},   {0xA9F0, 0xA9F9},
    {0xAA50, 0xAA59},   {0xABF0, 0xABF9},   {0xFF10, 0xFF19},   {0x10107, 0x10133},
    {0x10140, 0x10178}, {0x1018A, 0x1018B}, {0x102E1, 0x102FB}, {0x10320, 0x10323},
    {0x10341, 0x10341}, {0x1034A, 0x1034A}, {0x103D1, 0x103D5}, {0x104A0, 0x104A9},
    {0x10858, 0x1085F}, {0x10879, 0x1087F}, {0x108A7, 0x108AF}, {0x108FB, 0x108FF},
    {0x10916, 0x1091B}, {0x109BC, 0x109BD}, {0x109C0, 0x109CF}, {0x109D2, 0x109FF},
    {0x10A40, 0x10A48}, {0x10A7D, 0x10A7E}, {0x10A9D, 0x10A9F}, {0x10AEB, 0x10AEF},
    {0x10B58, 0x10B5F}, {0x10B78, 0x10B7F}, {0x10BA9, 0x10BAF}, {0x10CFA, 0x10CFF},
    {0x10D30, 0x10D39}, {0x10E60, 0x10E7E}, {0x10F1D, 0x10F26}, {0x10F51, 0x10F54},
    {0x10FC5, 0x10FCB}, {0x11052, 0x1106F}, {0x110F0, 0x110F9}, {0x11136, 0x1113F},
    {0x111D0, 0x111D9}, {0x111E1, 0x111F4}, {0x112F0, 0x112F9}, {0x11450, 0x11459},
    {0x114D0, 0x114D9}, {0x11650, 0x11659}, {0x116C0, 0x116C9}, {0x11730, 0x1173B},
    {0x118E0, 0x118F2}, {0x11950, 0x11959}, {0x11C50, 0x11C6C}, {0x11D50, 0x11D59},
    {0x11DA0, 0x11DA9}, {0x11FC0, 0x11FD4}, {0x12400, 0x1246E}, {0x16A60, 0x16A69},
    {0x16AC0, 0x16AC9}, {0x16B50, 0x16B59}, {0x16B5B, 0x16B61}, {0x16E80, 0x16E96},
    {0x1D2E0, 0x1D2F3}, {0x1D360, 0x1D378}, {0x1D7CE, 0x1D7FF}, {0x1E140, 0x1E149},
    {0x1E2F0, 0x1E2F9}, {0x1E8C7, 0x1E8CF}, {0x1E950, 0x1E959}, {0x1EC71, 0x1ECAB},
    {0x1ECAD, 0x1ECAF}, {0x1ECB1, 0x1ECB4}, {0x1ED01, 0x1ED2D}, {0x1ED2F, 0x1ED3D},
    {0x1F100, 0x1F10C}, {0x1FBF0, 0x1FBF9},
};

bool isNumberCharacter(char32_t c) {
    auto it = std::upper_bound(std::begin(NumberRanges), std::end(NumberRanges), c,
                               [](char32_t value, const Range& r) { return value < r.first; });
    // The range before the first one that starts above c is the sole candidate. For '5' (0x35)
    // that is 0x30 to 0x39, which fits; 'A' (0x41) gets the same range but lies past its end; a
    // space (0x20) has no range before it.
    return it != std::begin(NumberRanges) && c <= std::prev(it)->last;
}

void replacePlaceholder(std::string& text, std::string_view key, std::string_view value) {
    std::string placeholder;
    placeholder.reserve(key.size() + 2);
    placeholder.append("{").append(key).append("}");
    engine::Strings::replaceAll(text, placeholder, value);
}

// The value as text: booleans as True and False, numbers in their shortest exact form; other
// kinds by their kind name.
std::string textForm(const engine::Value& value) {
    switch (value.kind()) {
        case engine::ValueKind::Bool:
            return value.asBool() ? "True" : "False";
        case engine::ValueKind::Int:
            return std::to_string(value.asInt());
        case engine::ValueKind::Float: {
            std::array<char, 32> buffer;
            auto result =
                std::to_chars(buffer.data(), buffer.data() + buffer.size(), value.asFloat());
            // std::to_chars writes no terminating zero, so the length comes from its end pointer.
            return std::string(buffer.data(), result.ptr);
        }
        case engine::ValueKind::Text:
            return value.asText();
        default:
            return engine::valueKindName(value.kind());
    }
}

}  // namespace

std::string LanUtil::formateStr(Parts arr) {
    abc1.clear();
    for (std::size_t i = 0; i < arr.size(); ++i) {
        if (i == 0) {
            abc1.append(arr[0]);
        } else {
            // Values put in earlier are searched again for later numbers: the parts "{1}", "{2}"
            // and "x" give "x".
            replacePlaceholder(abc1, std::to_string(i), arr[i]);
        }
    }
    return abc1;
}

std::string LanUtil::formateStr(std::string_view str, const StringTable& table) {
    abc3.assign(str);
    // A value that contains a later key in braces is expanded as well, so table order can change
    // the result.
    for (const auto& [key, value] : table) replacePlaceholder(abc3, key, value);
    return abc3;
}

std::string LanUtil::formateStr(std::string_view str, const ObjectTable& table) {
    abc4.assign(str);
    for (const auto& [key, value] : table) {
        // Skipping a null value leaves its placeholder standing in the text.
        if (value.isNull()) continue;
        replacePlaceholder(abc4, key, textForm(value));
    }
    return abc4;
}

std::string LanUtil::StringProfile(Parts arr) {
    abc2.clear();
    for (std::string_view part : arr) abc2.append(part);
    return abc2;
}

std::int32_t LanUtil::getStrLen(std::string_view str) {
    // A code point above 0xFFFF takes two UTF-16 units and counts 4, so an ASCII letter, a Chinese
    // character in the 16-bit range and one such code point give 1 + 2 + 4 = 7.
    std::int32_t length = 0;
    std::size_t pos = 0;
    char32_t c;
    while (engine::Utf8::next(str, pos, c)) length += c <= 254 ? 1 : c <= 0xFFFF ? 2 : 4;
    return length;
}

std::string LanUtil::getValue(std::string_view key) {
    if (!keyValue) return {};
    auto it = keyValue->find(std::string(key));
    // An absent key comes back as itself, so a missing text shows up on screen as its key.
    return it == keyValue->end() ? std::string(key) : it->second;
}

bool LanUtil::isNumber(std::string_view str) {
    std::size_t pos = 0;
    char32_t c;
    while (engine::Utf8::next(str, pos, c)) {
        // Signs and decimal points are not in the ranges, so "-1" and "1.5" give false, while "½"
        // (0x00BD) passes.
        if (!isNumberCharacter(c)) return false;
    }
    return true;
}

void LanUtil::setData(std::string_view content) {
    // Created even for blank content, which switches getValue() from "" to answering with the key.
    if (!keyValue) keyValue.emplace();
    std::string text(engine::Strings::trim(content));
    if (text.empty()) return;
    engine::Strings::replaceAll(text, "\r\n", "\n");
    for (std::string_view rawLine : engine::Strings::split(text, '\n')) {
        std::string line(rawLine);
        // A backslash and n written in the file become a real line break after the split, so they
        // do not end the entry.
        engine::Strings::replaceAll(line, "\\n", "\n");
        if (engine::Strings::trim(line).empty()) continue;
        std::vector<std::string_view> pieces = engine::Strings::split(line, '=');
        // A value may hold one equals sign: "a=b=c" stores "b=c" under "a", while "a" and
        // "a=b=c=d" are skipped.
        if (pieces.size() < 2 || pieces.size() > 3) continue;
        std::string key(pieces[0]);
        if (keyValue->contains(key)) continue;
        std::string value(pieces[1]);
        if (pieces.size() == 3) value.append("=").append(pieces[2]);
        keyValue->emplace(std::move(key), std::move(value));
    }
}

std::optional<std::string> LanUtil::compositeFormat(std::string_view pattern,
                                                    const std::vector<std::string>& args) {
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // Pairs are taken from the left, so "{{{0}" gives a brace followed by the first argument.
        const bool doubled = i + 1 < pattern.size() && pattern[i + 1] == c;
        if (c == '}') {
            if (!doubled) return std::nullopt;
            out += '}';
            ++i;
            continue;
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (doubled) {
            out += '{';
            ++i;
            continue;
        }
        const auto close = pattern.find('}', i);
        if (close == std::string_view::npos || close == i + 1) return std::nullopt;
        std::size_t index = 0;
        for (char digit : pattern.substr(i + 1, close - i - 1)) {
            if (digit < '0' || digit > '9') return std::nullopt;
            index = index * 10 + static_cast<std::size_t>(digit - '0');
            // Stopping once the index passes the argument count keeps a long run of digits from
            // overflowing it. An index equal to the count gets through here and is refused after
            // the loop.
            if (index > args.size()) return std::nullopt;
        }
        if (index >= args.size()) return std::nullopt;
        // Arguments are copied as they stand and not scanned again, unlike in formateStr(), so
        // braces inside them survive.
        out += args[index];
        i = close;
    }
    return out;
}
