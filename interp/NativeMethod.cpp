/*
 * Describes a callable native member and checks calls to it. A generic method is first closed by
 * instantiate, which yields a separate method to invoke; invoke checks the argument count and then
 * runs the stored function.
 */
#include "interp/NativeMethod.h"

#include <algorithm>

#include "interp/HostException.h"
#include "interp/NativeType.h"

NativeMethod::NativeMethod(const NativeType& declaring, std::string name, bool isStatic,
                           std::vector<const NativeType*> params, const NativeType* result,
                           Call call)
    : declaring_(&declaring),
      name_(std::move(name)),
      isStatic_(isStatic),
      params_(std::move(params)),
      result_(result),
      call_(std::move(call)) {}

// Types are compared by address and in order, and the counts must match as well.
bool NativeMethod::hasParameters(std::span<const NativeType* const> types) const {
    return std::equal(params_.begin(), params_.end(), types.begin(), types.end());
}

// Sets the arity that instantiate checks against and the function that builds the closed method.
void NativeMethod::makeGeneric(int arity, Instantiate instantiate) {
    genericArity_ = arity;
    instantiate_ = std::move(instantiate);
}

std::shared_ptr<const NativeMethod> NativeMethod::instantiate(
    std::span<const NativeType* const> typeArguments) const {
    // Arity 0 marks a method that is not generic, so it is refused even with an empty argument
    // list.
    if (genericArity_ == 0 || static_cast<int>(typeArguments.size()) != genericArity_)
        throw HostException(HostErrorKind::Argument,
                            name_ + " takes " + std::to_string(genericArity_) + " type arguments");
    return instantiate_(typeArguments);
}

HostObject NativeMethod::invoke(const HostObject& self, std::vector<HostObject>& args) const {
    // Stored functions index args without checking, so the count has to be right before they run.
    if (args.size() != params_.size())
        throw HostException(HostErrorKind::Argument,
                            declaring_->fullName() + "::" + name_ + " takes " +
                                std::to_string(params_.size()) + " arguments, got " +
                                std::to_string(args.size()));
    return call_(self, args);
}
