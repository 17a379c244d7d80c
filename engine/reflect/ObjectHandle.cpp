/*
 * Holds the parts of ObjectHandle that need the full TypeInfo.
 */
#include "engine/reflect/ObjectHandle.h"

#include "engine/reflect/TypeInfo.h"

namespace engine {

ObjectHandle ObjectHandle::owning(std::shared_ptr<void> object, const TypeInfo* type) {
    // Made before the move below, which would leave nothing to observe.
    ObjectHandle handle(object, type);
    handle.owner_ = std::move(object);
    return handle;
}

void* ObjectHandle::castTo(void* object, std::type_index target) const {
    return type_ ? type_->upcast(object, target) : nullptr;
}

bool ObjectHandle::operator==(const ObjectHandle& other) const {
    if (type_ != other.type_) return false;
    // Expired targets lock to null, so two dead handles of one type compare equal.
    auto a = object_.lock();
    auto b = other.object_.lock();
    return a.get() == b.get();
}

}  // namespace engine
