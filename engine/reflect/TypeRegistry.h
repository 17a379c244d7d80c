#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/reflect/ObjectHandle.h"
#include "engine/reflect/ReflectionError.h"
#include "engine/reflect/TypeInfo.h"

namespace engine {

template <typename T>
class ClassBuilder;
template <typename E>
class EnumBuilder;

// The one registry of native types, read by components-by-name, the script binder and the
// interpreter. Filled at start-up (or when a program module loads) and read on the main thread.
class TypeRegistry {
  public:
    TypeRegistry() = default;
    TypeRegistry(const TypeRegistry&) = delete;
    TypeRegistry& operator=(const TypeRegistry&) = delete;

    static TypeRegistry& global();
    // Empties the global registry and runs every TypeRegistration again (tests).
    static void resetGlobal();

    // Each type is declared once (the templates are in engine/ClassBuilder.h); a second declaration
    // of a name or a C++ type throws.
    template <typename T>
    ClassBuilder<T> define(std::string name, std::string ns = {});
    // The class's declaration, made on the first call: the members of a class that is also
    // registered elsewhere by name (a component class) are still declared in one place, in
    // whichever order the declarations run. A different name for the same class throws.
    template <typename T>
    ClassBuilder<T> declare(std::string name, std::string ns = {});
    template <typename E>
    EnumBuilder<E> defineEnum(std::string name, std::string ns = {});
    // Sig is the native callback type (engine::Delegate<R(A...)> or std::function<R(A...)>).
    template <typename Sig>
    const TypeInfo& defineCallback(std::string name, std::string ns = {});

    // By qualified name ("ns.name"); a bare name is accepted when exactly one type carries it.
    const TypeInfo* find(std::string_view name) const;
    // Classes and enums by their C++ type.
    const TypeInfo* find(std::type_index type) const;
    template <typename T>
    const TypeInfo* find() const {
        return find(typeid(T));
    }
    // In registration order.
    const std::vector<std::unique_ptr<TypeInfo>>& types() const { return types_; }

    // A handle typed by the object's dynamic type when that is registered, else by T.
    template <typename T>
    ObjectHandle handleOf(const std::shared_ptr<T>& object, bool owning = false) const;

    // Forgets one type (its program module is unloaded). The TypeInfo itself lives on until
    // clear, so handles and lookups made before still point at something.
    void remove(const TypeInfo& type);
    void clear();

  private:
    TypeInfo& add(TypeKind kind, std::string name, std::string ns, std::type_index type,
                  bool indexType);

    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::vector<std::unique_ptr<TypeInfo>> removed_;
    std::unordered_map<std::string, const TypeInfo*> byQualifiedName_;
    std::unordered_multimap<std::string, const TypeInfo*> byBareName_;
    std::unordered_map<std::type_index, const TypeInfo*> byCppType_;
};

// A declaration of types run against the global registry at static initialisation and again on
// every reset: `static const engine::TypeRegistration reg([](engine::TypeRegistry& r) {...});`
class TypeRegistration {
  public:
    using Declare = void (*)(TypeRegistry&);
    explicit TypeRegistration(Declare declare);
    static void declareAll(TypeRegistry& registry);
};

template <typename T>
ObjectHandle TypeRegistry::handleOf(const std::shared_ptr<T>& object, bool owning) const {
    if (!object) return {};
    using Plain = std::remove_const_t<T>;
    Plain* plain = const_cast<Plain*>(object.get());
    const TypeInfo* type = nullptr;
    void* address = plain;
    if constexpr (std::is_polymorphic_v<Plain>) {
        type = find(typeid(*plain));
        if (type) address = dynamic_cast<void*>(plain);
    }
    if (!type) {
        type = find(typeid(Plain));
        address = plain;
    }
    if (!type) throw ReflectionError(std::string("type not registered: ") + typeid(Plain).name());
    std::shared_ptr<void> typed(object, address);
    return owning ? ObjectHandle::owning(std::move(typed), type) : ObjectHandle(typed, type);
}

}  // namespace engine
