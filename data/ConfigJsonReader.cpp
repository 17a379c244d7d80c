#include "data/ConfigJsonReader.h"

#include <cmath>
#include <cstdint>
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
        return dom_.parse_error(position, token, error);
    }

    bool failed() const { return failed_; }

  private:
    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    bool failed_ = false;
};

}  // namespace

engine::Json ConfigJsonReader::parse(std::string_view text) {
    Json root;
    TableSax sax(root);
    const bool parsed = Json::sax_parse(text, &sax);
    if (!parsed || sax.failed()) return nullptr;
    return root;
}
