/*
 * Hashing and equality for dictionary keys. The two must agree: keys that compare equal need the
 * same hash, or a lookup misses them.
 */
#include "interp/HostDictionary.h"

#include <functional>
#include <string>

std::size_t HostDictionary::KeyHash::operator()(const HostObject& key) const {
    if (const std::string* text = key.textValue()) return std::hash<std::string>()(*text);
    if (const auto* handle = key.get<engine::ObjectHandle>())
        return std::hash<const void*>()(handle->lock().get());
    return std::visit(
        [](const auto& v) -> std::size_t {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_arithmetic_v<T>) return std::hash<T>()(v);
            // Enums of different types with the same number share a hash, and KeyEqual decides
            // between them.
            if constexpr (std::is_same_v<T, HostEnum>) return std::hash<int64_t>()(v.value);
            // Shared pointers hash by address; null and raw pointers fall through to 0 and share a
            // bucket.
            if constexpr (requires { v.get(); }) return std::hash<const void*>()(v.get());
            return 0;
        },
        key.data());
}

bool HostDictionary::KeyEqual::operator()(const HostObject& a, const HostObject& b) const {
    const std::string* left = a.textValue();
    const std::string* right = b.textValue();
    if (left && right) return *left == *right;
    return a.sameAs(b);
}
