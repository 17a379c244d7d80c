#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/codec/JsonReader.h"

namespace engine {

// Byte strings as the stores keep them in JSON text. UTF-8 text is a JSON string, so files stay
// readable by hand and by older readers; other bytes (JSON strings cannot hold them) are written
// as {"base64": "..."}, which older readers skip as a kind they do not keep.
class StoredString {
  public:
    static Json write(std::string_view bytes);
    // nullopt for a value that is neither form.
    static std::optional<std::string> read(const Json& value);
    static bool isUtf8(std::string_view bytes);

    static constexpr const char* kBytesKey = "base64";
};

}  // namespace engine
