#pragma once

#include <string>
#include <string_view>

class QOR_DataUtils {
  public:
    static float absFloat(float value) { return value > 0 ? value : -value; }
    // The smallest int stays as it is (two's complement wrap).
    static int absInt(int value);
    // Every byte of the UTF-8 text, letters and digits included, as "%" and two lower-case
    // hexadecimal digits.
    static std::string UrlEncode(std::string_view str);
};
