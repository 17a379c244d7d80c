#pragma once

#include <memory>

#include "engine/reflect/ClassBuilder.h"

// The member declarations of the classes that scripts see, one function per subsystem. They run
// against the one type registry, so the interpreter's native types read the same members.
namespace ScriptTypes {

void declareCore(engine::TypeRegistry& registry);
void declareData(engine::TypeRegistry& registry);
void declareResources(engine::TypeRegistry& registry);
void declareNet(engine::TypeRegistry& registry);
void declareUi(engine::TypeRegistry& registry);
void declareWidgetTypes(engine::TypeRegistry& registry);
void declareWorld(engine::TypeRegistry& registry);
void declareEntities(engine::TypeRegistry& registry);
void declareFollowers(engine::TypeRegistry& registry);
void declareScene(engine::TypeRegistry& registry);
void declareScript(engine::TypeRegistry& registry);
void declareCallbacks(engine::TypeRegistry& registry);

// A process-wide object (a singleton that is not owned by a shared pointer) as a shared pointer
// that handles can be weak to. A new object at the same place, or another one, replaces it, so
// handles to an object that was reset read as null.
template <typename T>
std::shared_ptr<T> held(T& object) {
    static std::shared_ptr<T> holder;
    if (holder.get() != &object) holder = std::shared_ptr<T>(&object, [](T*) {});
    return holder;
}

}  // namespace ScriptTypes

namespace ScriptTypes {

// One overload of a function or member function by its signature.
template <typename Sig>
constexpr Sig* overload(Sig* function) {
    return function;
}
template <typename Sig, typename C>
constexpr Sig C::*overload(Sig C::*member) {
    return member;
}

}  // namespace ScriptTypes
