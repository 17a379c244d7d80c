/*
 * Converts byte strings to and from the two JSON forms the stores use. The UTF-8 check picks the
 * form when writing; when reading, the kind of the JSON value tells which one it is.
 */
#include "engine/storage/StoredString.h"

#include "engine/codec/Base64.h"
#include "engine/codec/Utf8.h"
#include "engine/core/Bytes.h"

namespace engine {

Json StoredString::write(std::string_view bytes) {
    if (isUtf8(bytes)) return std::string(bytes);
    Json escaped = Json::object();
    escaped[kBytesKey] = Base64::encode(asBytes(bytes));
    return escaped;
}

std::optional<std::string> StoredString::read(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    // The object must hold the one key and nothing else, so other objects are not taken for bytes.
    if (!value.is_object() || value.size() != 1) return std::nullopt;
    auto encoded = value.find(kBytesKey);
    if (encoded == value.end() || !encoded->is_string()) return std::nullopt;
    auto bytes = Base64::decode(encoded->get_ref<const std::string&>());
    if (!bytes) return std::nullopt;
    return std::string(asText(*bytes));
}

bool StoredString::isUtf8(std::string_view bytes) {
    // A malformed byte reads as one U+FFFD; a U+FFFD written in the text takes three bytes.
    std::size_t pos = 0;
    char32_t codePoint = 0;
    for (std::size_t start = 0; Utf8::next(bytes, pos, codePoint); start = pos) {
        // The length tells the two apart: a real U+FFFD moves pos by 3 and passes, while a stray
        // 0xFF moves it by 1 and fails.
        if (codePoint == Utf8::Replacement && pos - start != 3) return false;
    }
    return true;
}

}  // namespace engine
