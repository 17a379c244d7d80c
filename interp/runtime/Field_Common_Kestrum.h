#pragma once

#include "interp/runtime/IField.h"
#include "interp/runtime/Kestrum_Instance.h"

class IlFieldDef;
class Type_Common_Kestrum;

// A field of an interpreted type. Values live in the holder's field dictionary under the
// field's name; a null _this means the declaring type's static instance.
class Field_Common_Kestrum : public IField {
  public:
    Field_Common_Kestrum(Type_Common_Kestrum& type, const IlFieldDef& field);

    void Set(const HostObject& _this, const HostObject& value) override;
    // Null when nothing was stored.
    HostObject Get(const HostObject& _this) override;
    bool isStatic() const override;
    ICLRType* DeclaringType() const override;
    ICLRType* FieldType() const override { return fieldType_; }
    void setFieldType(ICLRType* type) { fieldType_ = type; }
    const IlFieldDef& field() const { return *field_; }

  private:
    Type_Common_Kestrum* declaringType_;
    const IlFieldDef* field_;
    ICLRType* fieldType_;
    Kestrum_Instance::FieldKey key_;
};
