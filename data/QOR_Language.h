#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// The built-in numbered texts and the loading tips, written in Chinese; a lookup gives the
// current language's form through TextMgr. Main thread only.
class QOR_Language {
  public:
    // "id=text" entries.
    static const std::array<std::string_view, 70> content;
    static const std::array<std::string_view, 8> msgArr;

    static std::string getValue(int key);
    // The translated text of a known id; any other key comes back as it is.
    static std::string getValue(std::string_view key);
    // Rebuilds the id table from content.
    static void init();

    // Forgets the id table (tests).
    static void reset() { keyValue.reset(); }

  private:
    static inline std::optional<std::unordered_map<std::string, std::string>> keyValue;
};
