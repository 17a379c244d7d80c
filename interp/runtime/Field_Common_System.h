#pragma once

#include <memory>

#include "interp/runtime/IField.h"

class IKestrum_Environment;
class NativeField;

// A native field as interpreted code sees it. Values must already suit the field.
class Field_Common_System : public IField {
  public:
    Field_Common_System(IKestrum_Environment& env, std::shared_ptr<const NativeField> info);

    void Set(const HostObject& _this, const HostObject& value) override;
    HostObject Get(const HostObject& _this) override;
    bool isStatic() const override;
    ICLRType* DeclaringType() const override { return declaringType_; }
    ICLRType* FieldType() const override { return fieldType_; }

  private:
    std::shared_ptr<const NativeField> info_;
    ICLRType* fieldType_;
    ICLRType* declaringType_;
};
