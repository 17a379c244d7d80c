/*
 * Passes each read and write straight to the native field's description, with no check or
 * conversion of its own.
 */
#include "interp/runtime/Field_Common_System.h"

#include "interp/runtime/IKestrum_Environment.h"
#include "interp/runtime/NativeField.h"

// Both type lookups read info_, which is declared before them and so is already set when they run.
Field_Common_System::Field_Common_System(IKestrum_Environment& env,
                                         std::shared_ptr<const NativeField> info)
    : info_(std::move(info)),
      fieldType_(env.GetType(info_->fieldType())),
      declaringType_(env.GetType(info_->declaringType())) {}

void Field_Common_System::Set(const HostObject& _this, const HostObject& value) {
    info_->set(_this, value);
}

HostObject Field_Common_System::Get(const HostObject& _this) {
    return info_->get(_this);
}

bool Field_Common_System::isStatic() const {
    return info_->isStatic();
}
