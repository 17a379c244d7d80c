#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/codec/OrderedMap.h"

namespace engine {

// JSON trees keep the key order of objects (several readers depend on it) and find keys by hash.
using Json = nlohmann::basic_json<OrderedMap>;

class JsonReader {
  public:
    // nullopt (with the reason in `error` when asked) for text that is not JSON.
    static std::optional<Json> parse(std::string_view text, std::string* error = nullptr);
};

}  // namespace engine
