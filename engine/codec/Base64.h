#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Bytes.h"

namespace engine {

// Standard Base64 alphabet with '=' padding.
class Base64 {
  public:
    static std::string encode(ByteView data);
    // nullopt for a character outside the alphabet or a length that cannot be Base64.
    static std::optional<Bytes> decode(std::string_view text);
};

}  // namespace engine
