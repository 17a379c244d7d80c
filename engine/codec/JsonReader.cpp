/*
 * Parses JSON text with nlohmann's parser, turning its exceptions into nullopt and a message.
 */
#include "engine/codec/JsonReader.h"

namespace engine {

std::optional<Json> JsonReader::parse(std::string_view text, std::string* error) {
    try {
        return Json::parse(text);
    } catch (const Json::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

}  // namespace engine
