#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

#include "engine/scene/Object.h"

namespace engine {

// A weak handle to a scene object or component: reads as null once the object is destroyed,
// even while a shared_ptr to it is still briefly held somewhere.
template <typename T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const std::shared_ptr<T>& object) : ptr_(object) {}
    // From a live object owned by a shared_ptr (every scene object is).
    Ref(T* object) {
        if (object) ptr_ = std::static_pointer_cast<T>(sharedFrom(object));
    }
    template <typename U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : ptr_(other.weak()) {}

    // The object, or null once it is destroyed. Valid for immediate use on the main thread.
    T* get() const { return alive(ptr_.lock()).get(); }
    std::shared_ptr<T> lock() const { return alive(ptr_.lock()); }
    const std::weak_ptr<T>& weak() const { return ptr_; }

    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    // Had an object that is gone now; a handle never given one is not gone.
    bool gone() const {
        bool given = ptr_.owner_before(std::weak_ptr<T>()) || std::weak_ptr<T>().owner_before(ptr_);
        return given && !get();
    }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

    // Same object (also after it is gone).
    template <typename U>
    bool operator==(const Ref<U>& other) const {
        return !ptr_.owner_before(other.weak()) && !other.weak().owner_before(ptr_);
    }

    template <typename U>
    Ref<U> as() const {
        return Ref<U>(std::dynamic_pointer_cast<U>(lock()));
    }

    void reset() { ptr_.reset(); }

  private:
    static std::shared_ptr<T> alive(std::shared_ptr<T> object) {
        if constexpr (std::is_base_of_v<Object, T>) {
            if (object && static_cast<const Object*>(object.get())->isDestroyed()) return nullptr;
        }
        return object;
    }
    // Handles to const objects share the object's own control block.
    static std::shared_ptr<Object> sharedFrom(T* object) {
        return const_cast<Object*>(static_cast<const Object*>(object))->weak_from_this().lock();
    }

    std::weak_ptr<T> ptr_;
};

}  // namespace engine
