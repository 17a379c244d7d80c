#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Naming helpers of models and entities.
class QOR_AnUtil {
  public:
    // "role" and the gender; the career is not used.
    static std::string getDefaultCId(std::int32_t career, std::int32_t gender);
    static std::string getDefaultModelId(std::int32_t career, std::int32_t gender) {
        return getDefaultCId(career, gender);
    }
    // The type, "_" and the id.
    static std::string getThingId(std::int32_t type, std::int64_t id);
    // The trailing "_x" of a model name (one lower-case letter), or empty text.
    static std::string SuffixOfRes(std::string_view name);
};
