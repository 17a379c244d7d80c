#pragma once

#include <cstdint>
#include <string_view>

// The role id forms that scripts pass as text. A text that is not a number in its form throws
// std::invalid_argument, which reaches the calling script as an error of its call.
class ScriptRoleId {
  public:
    // 16 hexadecimal digits at most, read as the two's complement of the id (the form that
    // ThingData::CharId writes).
    static std::int64_t fromCharId(std::string_view text);
    static std::int64_t fromDecimal(std::string_view text);
    // A whole number as decimal text, 32 bits.
    static std::int32_t int32FromDecimal(std::string_view text);
};
