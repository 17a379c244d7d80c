#pragma once

#include "engine/reflect/ValueTraits.h"
#include "engine/scene/Ref.h"

// Weak handles to scene objects cross reflected calls as object handles.
namespace engine::reflect {

template <typename T>
struct IsSpecial<Ref<T>> : std::true_type {};

template <typename T>
struct ValueTraits<Ref<T>> {
    static ParamType param() { return {ParamKind::Object, typeid(std::remove_cv_t<T>), true}; }
    static Ref<T> from(const Value& v, const TypeRegistry& r) {
        return Ref<T>(objectFrom<std::remove_cv_t<T>>(v, r));
    }
    static Value to(const Ref<T>& ref, const TypeRegistry& r) { return r.handleOf(ref.lock()); }
};

}  // namespace engine::reflect
