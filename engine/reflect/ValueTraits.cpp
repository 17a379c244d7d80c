/*
 * Builds the type names and messages for failed conversions; both error functions end by throwing
 * a ReflectionError.
 */
#include "engine/reflect/ValueTraits.h"

#include <cxxabi.h>

#include <cstdlib>

namespace engine::reflect {

std::string typeName(const TypeRegistry& registry, std::type_index type) {
    if (const TypeInfo* info = registry.find(type)) return info->qualifiedName();
    int status = 0;
    // The demangler allocates with malloc, so its text is copied into the string before std::free,
    // which also accepts the null of a failed call.
    char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && readable ? readable : type.name();
    std::free(readable);
    return name;
}

void wrongKind(std::string_view expected, const Value& got) {
    // A handle to a destroyed object is null by isNull yet still of kind Object, so it gets its
    // own wording.
    std::string what = got.isNull() && got.kind() == ValueKind::Object ? "a destroyed object"
                                                                       : valueKindName(got.kind());
    if (got.kind() == ValueKind::Object && !got.isNull())
        what = "an object of " + got.asObject().type()->qualifiedName();
    throw ReflectionError("expected " + std::string(expected) + ", got " + what);
}

void wrongArgumentCount(std::size_t expected, std::size_t got) {
    throw ReflectionError("expected " + std::to_string(expected) + " arguments, got " +
                          std::to_string(got));
}

}  // namespace engine::reflect
