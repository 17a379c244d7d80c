/*
 * Ties a native member's name and types to its accessor functions; the types are kept as pointers
 * and must outlive the field.
 */
#include "interp/runtime/NativeField.h"

#include "interp/runtime/HostException.h"
#include "interp/runtime/NativeType.h"

NativeField::NativeField(const NativeType& declaring, std::string name, bool isStatic,
                         const NativeType& type, Getter get, Setter set)
    : declaring_(&declaring),
      name_(std::move(name)),
      isStatic_(isStatic),
      type_(&type),
      get_(std::move(get)),
      set_(std::move(set)) {}

void NativeField::set(const HostObject& self, const HostObject& value) const {
    // An empty setter is what marks the field read-only.
    if (!set_)
        throw HostException(HostErrorKind::Argument,
                            declaring_->fullName() + "." + name_ + " is read-only");
    set_(self, value);
}
