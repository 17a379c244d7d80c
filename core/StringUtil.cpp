/*
 * Turns scrambled hexadecimal text back into UTF-8 with a four-unit key held in static state. The
 * key has to be installed before the first decoding, which otherwise throws. Decoding works on
 * UTF-16 units, so both the key and the text are converted on the way in and the result on the way
 * out.
 */
#include "core/StringUtil.h"

#include <charconv>
#include <stdexcept>

#include "engine/codec/Strings.h"
#include "engine/codec/Utf8.h"

namespace {

constexpr std::size_t KeyLength = 4;

char16_t parseGroup(std::u16string_view group) {
    std::string ascii;
    for (char16_t unit : group) {
        // Rejected before the narrowing cast, which could turn a wide character into a valid
        // digit.
        if (unit > 0x7F) throw std::invalid_argument("scrambled text has a non-hexadecimal group");
        ascii += static_cast<char>(unit);
    }
    std::string_view digits = engine::Strings::trim(ascii);
    unsigned value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    // The end check refuses partly read groups such as "12G4", and the empty check refuses a blank
    // one.
    if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size()) {
        throw std::invalid_argument("scrambled text has a non-hexadecimal group: \"" + ascii +
                                    "\"");
    }
    return static_cast<char16_t>(value);
}

}  // namespace

void StringUtil::setRandomSeed(std::string_view key) {
    std::u16string units = engine::Utf8::toUtf16(key);
    if (units.size() != KeyLength) {
        throw std::invalid_argument("the text scrambler key must have four characters");
    }
    randomSeed = std::move(units);
}

std::string StringUtil::RandomSeed() {
    return engine::Utf8::fromUtf16(randomSeed);
}

std::string StringUtil::StrDecrypt(std::string_view str) {
    if (randomSeed.size() != KeyLength) {
        throw std::logic_error("the text scrambler key is not set (launch setting \"" +
                               std::string(RandomSeedSetting) + "\")");
    }
    std::u16string units = engine::Utf8::toUtf16(str);
    std::u16string plain;
    for (std::size_t at = 0; at + KeyLength <= units.size(); at += KeyLength) {
        char16_t unit = parseGroup(std::u16string_view(units).substr(at, KeyLength));
        // The output length picks the key unit, so the key repeats every four characters. With key
        // "abcd", a first group "0029" gives 0x29 ^ 0x61 = 0x48, "H".
        plain += static_cast<char16_t>(unit ^ randomSeed[plain.size() % KeyLength]);
    }
    return engine::Utf8::fromUtf16(plain);
}
