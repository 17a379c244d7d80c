#pragma once

#include <string>
#include <string_view>

#include "engine/core/Bytes.h"

namespace engine {

// Percent-encodings of addresses and form bodies.
class UrlCodec {
  public:
    // Every byte as "%XX", upper-case hex.
    static std::string percentEncodeAll(ByteView data);
    // "%XX" back to bytes and '+' to a blank; a '%' without two hex digits stays as it is.
    static std::string decode(std::string_view text);
    // Form value escaping: letters, digits and "-_.~" stay, a blank becomes '+', the rest "%XX".
    static std::string formEscape(std::string_view text);
    // A query value: letters, digits and "-_.~" stay, every other byte (a blank too) "%XX".
    static std::string queryEscape(std::string_view text);

  private:
    static std::string escapeUnreserved(std::string_view text, bool blankAsPlus);
};

}  // namespace engine
