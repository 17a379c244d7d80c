/*
 * Builds the text names of models and entities from their numbers and reads the variant suffix of
 * a model name.
 */
#include "entities/core/QOR_AnUtil.h"

std::string QOR_AnUtil::getDefaultCId(std::int32_t, std::int32_t gender) {
    return "role" + std::to_string(gender);
}

std::string QOR_AnUtil::getThingId(std::int32_t type, std::int64_t id) {
    return std::to_string(type) + "_" + std::to_string(id);
}

std::string QOR_AnUtil::SuffixOfRes(std::string_view name) {
    if (name.size() < 2) return {};
    const char last = name.back();
    // "body_a" gives "_a"; "body_ab" and "body_A" give empty text.
    if (name[name.size() - 2] != '_' || last < 'a' || last > 'z') return {};
    return std::string(name.substr(name.size() - 2));
}
