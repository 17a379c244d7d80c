#pragma once

#include <string>
#include <string_view>

// De-scrambler of texts stored as scrambled hexadecimal. Its key is a deployment setting
// (launch setting "stringseed"), installed at start-up; main thread only.
class StringUtil {
  public:
    static constexpr std::string_view RandomSeedSetting = "stringseed";

    // The key: four characters. Throws std::invalid_argument for any other length.
    static void setRandomSeed(std::string_view key);
    static std::string RandomSeed();
    // Groups of four hexadecimal digits (blanks around them accepted), each one 16-bit
    // character, XORed with the key; a trailing short group is ignored. Throws
    // std::invalid_argument for a group that is not hexadecimal and std::logic_error when no
    // key is installed.
    static std::string StrDecrypt(std::string_view str);

  private:
    static inline std::u16string randomSeed;
};
