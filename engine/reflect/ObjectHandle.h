#pragma once

#include <memory>
#include <typeindex>

namespace engine {

class TypeInfo;

// A weak reference to a native object together with its registered type. The pointer kept is
// that of the registered type itself; reads through a base go through the registered upcasts.
// An owning handle also keeps the object alive (objects made by reflected constructors).
class ObjectHandle {
  public:
    ObjectHandle() = default;
    ObjectHandle(std::weak_ptr<void> object, const TypeInfo* type)
        : object_(std::move(object)), type_(type) {}
    static ObjectHandle owning(std::shared_ptr<void> object, const TypeInfo* type);

    const TypeInfo* type() const { return type_; }
    bool expired() const { return type_ == nullptr || object_.expired(); }
    bool isOwning() const { return owner_ != nullptr; }
    std::shared_ptr<void> lock() const { return object_.lock(); }
    // The same handle without the ownership.
    ObjectHandle weak() const { return ObjectHandle(object_, type_); }

    // The object seen as T; null when destroyed or when T is not the type or one of its bases.
    template <typename T>
    std::shared_ptr<T> lockAs() const {
        std::shared_ptr<void> object = object_.lock();
        if (!object) return nullptr;
        void* cast = castTo(object.get(), typeid(T));
        return cast ? std::shared_ptr<T>(std::move(object), static_cast<T*>(cast)) : nullptr;
    }

    // Same object (by address once seen as its registered type) and same type.
    bool operator==(const ObjectHandle& other) const;

  private:
    void* castTo(void* object, std::type_index target) const;

    std::weak_ptr<void> object_;
    std::shared_ptr<void> owner_;
    const TypeInfo* type_ = nullptr;
};

}  // namespace engine
