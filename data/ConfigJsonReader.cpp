#include "data/ConfigJsonReader.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

using Json = engine::Json;

// The tree builder of the JSON library with the tables' number rule in front of it.
class TableSax {
  public:
    explicit TableSax(Json& root) : dom_(root, false) {}

    bool null() { return dom_.null(); }
    bool boolean(bool value) { return dom_.boolean(value); }
    bool number_integer(Json::number_integer_t value) { return dom_.number_integer(value); }
    bool number_unsigned(Json::number_unsigned_t value) {
        constexpr auto kLargest =
            static_cast<Json::number_unsigned_t>(std::numeric_limits<std::int64_t>::max());
        return dom_.number_integer(value > kLargest ? 0 : static_cast<std::int64_t>(value));
    }
    bool number_float(Json::number_float_t value, const std::string& text) {
        if (text.find('.') == std::string::npos) return dom_.number_integer(0);
        return dom_.number_float(std::isfinite(value) ? value : 0.0, text);
    }
    bool string(std::string& value) { return dom_.string(value); }
    bool binary(Json::binary_t& value) { return dom_.binary(value); }
    bool start_object(std::size_t elements) { return dom_.start_object(elements); }
    bool key(std::string& value) { return dom_.key(value); }
    bool end_object() { return dom_.end_object(); }
    bool start_array(std::size_t elements) { return dom_.start_array(elements); }
    bool end_array() { return dom_.end_array(); }
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& error) {
        failed_ = true;
        overflow_ = error.id == kNumberOverflow;
        return dom_.parse_error(position, token, error);
    }

    bool failed() const { return failed_; }
    // The parse stopped at a number past the double range.
    bool overflow() const { return overflow_; }

  private:
    static constexpr int kNumberOverflow = 406;

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    bool failed_ = false;
    bool overflow_ = false;
};

bool isNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// The text with every number past the double range written as the value the tables' rule gives
// it: "0.0" when it has '.', else "0". Strings are copied as they are.
std::string withOverflowsAsZero(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            out += c;
            if (c == '\\' && i + 1 < text.size()) {
                out += text[++i];
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') inString = true;
        if (c != '-' && (c < '0' || c > '9')) {
            out += c;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && isNumberChar(text[end])) ++end;
        const std::string token(text.substr(i, end - i));
        if (std::isinf(std::strtod(token.c_str(), nullptr))) {
            out += token.find('.') == std::string::npos ? "0" : "0.0";
        } else {
            out += token;
        }
        i = end - 1;
    }
    return out;
}

// Null when the text is not JSON; overflow tells whether a number past the double range
// stopped the parse.
Json parseOnce(std::string_view text, bool& overflow) {
    Json root;
    TableSax sax(root);
    const bool parsed = Json::sax_parse(text, &sax);
    overflow = sax.overflow();
    if (!parsed || sax.failed()) return nullptr;
    return root;
}

}  // namespace

engine::Json ConfigJsonReader::parse(std::string_view text) {
    bool overflow = false;
    Json tree = parseOnce(text, overflow);
    // Rare: such numbers stop the JSON library, so the table is read again with them replaced.
    if (overflow) tree = parseOnce(withOverflowsAsZero(text), overflow);
    return tree;
}
