/*
 * Owns the registered types and keeps three indexes over them: by qualified name, by bare name and
 * by C++ type. Adding a type fills the list and the indexes together, and removing or clearing
 * takes entries out of both, so lookups go through the indexes alone. The declarations are
 * remembered in a list of their own, which clearing leaves intact, so a reset can replay them into
 * the emptied registry.
 */
#include "engine/reflect/TypeRegistry.h"

#include <algorithm>

namespace engine {
namespace {

// A function-local static is built on first use, so registrations in any source file can append
// during static initialisation, whatever order they run in.
std::vector<TypeRegistration::Declare>& declarations() {
    static std::vector<TypeRegistration::Declare> list;
    return list;
}

}  // namespace

TypeRegistry& TypeRegistry::global() {
    static TypeRegistry registry;
    return registry;
}

// Clearing comes first because add throws on a name that is still present.
void TypeRegistry::resetGlobal() {
    global().clear();
    TypeRegistration::declareAll(global());
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    std::string key(name);
    if (auto it = byQualifiedName_.find(key); it != byQualifiedName_.end()) return it->second;
    // With "a.Foo" and "b.Foo" registered, "Foo" is ambiguous and gives null; a "Foo" in the
    // global namespace was already found above, as its qualified name is the bare one.
    auto [first, last] = byBareName_.equal_range(key);
    if (first == last || std::next(first) != last) return nullptr;
    return first->second;
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
    auto it = byCppType_.find(type);
    return it == byCppType_.end() ? nullptr : it->second;
}

void TypeRegistry::remove(const TypeInfo& type) {
    auto held = std::find_if(types_.begin(), types_.end(),
                             [&](const auto& info) { return info.get() == &type; });
    if (held == types_.end()) return;
    byQualifiedName_.erase(type.qualifiedName());
    auto [first, last] = byBareName_.equal_range(type.name());
    for (auto it = first; it != last; ++it) {
        if (it->second == &type) {
            byBareName_.erase(it);
            break;
        }
    }
    if (auto it = byCppType_.find(type.cppType()); it != byCppType_.end() && it->second == &type)
        byCppType_.erase(it);
    // Ownership moves out before the emptied slot is erased, so the TypeInfo keeps its address.
    removed_.push_back(std::move(*held));
    types_.erase(held);
}

void TypeRegistry::clear() {
    byCppType_.clear();
    byBareName_.clear();
    byQualifiedName_.clear();
    types_.clear();
    removed_.clear();
}

TypeInfo& TypeRegistry::add(TypeKind kind, std::string name, std::string ns, std::type_index type,
                            bool indexType) {
    auto info = std::make_unique<TypeInfo>(*this, kind, std::move(name), std::move(ns), type);
    // Both checks run before anything is stored, so a refused type leaves the list and the indexes
    // unchanged.
    if (byQualifiedName_.count(info->qualifiedName()))
        throw ReflectionError("type registered twice: " + info->qualifiedName());
    if (indexType && byCppType_.count(type))
        throw ReflectionError("C++ type registered twice: " + info->qualifiedName() + " and " +
                              byCppType_.at(type)->qualifiedName());
    TypeInfo& added = *info;
    byQualifiedName_.emplace(added.qualifiedName(), &added);
    byBareName_.emplace(added.name(), &added);
    if (indexType) byCppType_.emplace(type, &added);
    types_.push_back(std::move(info));
    return added;
}

TypeRegistration::TypeRegistration(Declare declare) {
    declarations().push_back(declare);
    declare(TypeRegistry::global());
}

void TypeRegistration::declareAll(TypeRegistry& registry) {
    for (Declare declare : declarations()) declare(registry);
}

}  // namespace engine
