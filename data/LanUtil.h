#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/reflect/Value.h"

// Text utilities shared across the client: placeholder formatting and concatenation through
// shared builders, display length, a digit test and a key=value text table. Main thread only;
// each operation family reuses its own builder.
class LanUtil {
  public:
    // The parts of a text: a braced list of texts at the call, or a span of them.
    class Parts {
      public:
        Parts(std::initializer_list<std::string_view> parts)
            : parts_(parts.begin(), parts.size()) {}
        Parts(std::span<const std::string_view> parts) : parts_(parts) {}
        auto begin() const { return parts_.begin(); }
        auto end() const { return parts_.end(); }
        std::size_t size() const { return parts_.size(); }
        bool empty() const { return parts_.empty(); }
        std::string_view operator[](std::size_t i) const { return parts_[i]; }

      private:
        std::span<const std::string_view> parts_;
    };

    // Tables in their enumeration order.
    using StringTable = std::vector<std::pair<std::string, std::string>>;
    // Null values are skipped.
    using ObjectTable = std::vector<std::pair<std::string, engine::Value>>;

    // arr[0] with "{1}", "{2}" ... replaced by arr[1], arr[2] ..., in increasing order.
    static std::string formateStr(Parts arr);
    // Every "{key}" replaced by its value, entries in table order.
    static std::string formateStr(std::string_view str, const StringTable& table);
    static std::string formateStr(std::string_view str, const ObjectTable& table);
    static std::string StringProfile(Parts arr);
    // Composite formatting: "{0}", "{1}" … replaced by the arguments, "{{" and "}}" by single
    // braces; none when the pattern is malformed (an unbalanced brace, a bad or missing index).
    static std::optional<std::string> compositeFormat(std::string_view pattern,
                                                      const std::vector<std::string>& args);

    // Display length: characters above code 254 count 2 (per UTF-16 unit), the others 1.
    static std::int32_t getStrLen(std::string_view str);
    // The number's decimal text; numbered texts have no table here.
    static std::string getValue(int key) { return std::to_string(key); }
    // The key=value entry, the key itself when absent, "" before any setData.
    static std::string getValue(std::string_view key);
    // Every character is a Unicode number character; "" gives true.
    static bool isNumber(std::string_view str);
    // Adds key=value lines; the first definition of a key wins.
    static void setData(std::string_view content);

    // Forgets the key=value table (tests).
    static void reset() { keyValue.reset(); }

  private:
    static inline std::string abc1;
    static inline std::string abc2;
    static inline std::string abc3;
    static inline std::string abc4;
    static inline std::optional<std::unordered_map<std::string, std::string>> keyValue;
};
