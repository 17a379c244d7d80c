#include "interp/runtime/NativeMethod.h"

#include <algorithm>

#include "interp/runtime/HostDictionary.h"
#include "interp/runtime/HostException.h"
#include "interp/runtime/HostList.h"
#include "interp/runtime/LibraryObject.h"
#include "interp/runtime/NativeType.h"

NativeMethod::NativeMethod(const NativeType& declaring, std::string name, bool isStatic,
                           std::vector<const NativeType*> params, const NativeType* result,
                           Call call)
    : declaring_(&declaring),
      name_(std::move(name)),
      isStatic_(isStatic),
      constructor_(name_ == ".ctor"),
      params_(std::move(params)),
      result_(result),
      call_(std::move(call)) {}

bool NativeMethod::hasParameters(std::span<const NativeType* const> types) const {
    return std::equal(params_.begin(), params_.end(), types.begin(), types.end());
}

void NativeMethod::makeGeneric(int arity, Instantiate instantiate) {
    genericArity_ = arity;
    instantiate_ = std::move(instantiate);
}

std::shared_ptr<const NativeMethod> NativeMethod::instantiate(
    std::span<const NativeType* const> typeArguments) const {
    if (genericArity_ == 0 || static_cast<int>(typeArguments.size()) != genericArity_)
        throw HostException(HostErrorKind::Argument,
                            name_ + " takes " + std::to_string(genericArity_) + " type arguments");
    return instantiate_(typeArguments);
}

bool NativeMethod::takes(const HostObject& self) const {
    // An interface's member serves any object whose class implements it by reaching that
    // class's own member, which reads the receiver; a nullable value is held as its value or
    // as null; an enumeration value may be held as its number.
    if (declaring_->isInterface()) return !self.isNull();
    // The common case first, before the names of the special ones are compared: an object of
    // the very type, then any instance.
    if (const auto* object = self.get<std::shared_ptr<LibraryObject>>();
        object && *object && &(*object)->type() == declaring_)
        return true;
    if (const auto* list = self.get<std::shared_ptr<HostList>>();
        list && *list && &(*list)->type() == declaring_)
        return true;
    if (const auto* map = self.get<std::shared_ptr<HostDictionary>>();
        map && *map && &(*map)->type() == declaring_)
        return true;
    if (declaring_->isInstance(self)) return true;
    const NativeType* definition = declaring_->genericDefinition();
    if (definition && definition->fullName() == "System.Nullable`1") return true;
    return declaring_->fullName() == "System.Enum" &&
           (self.isBoxedPrimitive() || self.is<HostEnum>());
}

HostObject NativeMethod::invoke(const HostObject& self, std::vector<HostObject>& args) const {
    if (args.size() != params_.size())
        throw HostException(HostErrorKind::Argument,
                            declaring_->fullName() + "::" + name_ + " takes " +
                                std::to_string(params_.size()) + " arguments, got " +
                                std::to_string(args.size()));
    // Members read their receiver as their own type; anything else must not reach them.
    if (!isStatic_ && !isConstructor() && !takes(self)) {
        if (self.isNull())
            throw HostException(HostErrorKind::NullReference,
                                "Object reference not set to an instance of an object.");
        throw HostException(HostErrorKind::InvalidCast, "Specified cast is not valid.");
    }
    return call_(self, args);
}
