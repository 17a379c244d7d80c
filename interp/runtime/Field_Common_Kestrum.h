#pragma once

#include "interp/runtime/IField.h"
#include "interp/runtime/Kestrum_Instance.h"
#include "interp/runtime/NumberType.h"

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
    void setFieldType(ICLRType* type) {
        fieldType_ = type;
        numberTypeKnown_ = false;
    }
    // The value an instance holds for this field, read in place; null when nothing was stored.
    const HostObject* Find(const Kestrum_Instance& holder) const { return holder.FindField(key_); }
    // Where an instance holds the field's value, added empty when nothing was stored.
    HostObject& At(Kestrum_Instance& holder) const { return holder.FieldAt(key_); }
    // The declaring type's static instance, which holds a static field's value.
    Kestrum_Instance& statics() const;
    // The number type of the field's type, IsNotNumber for a type without a number box;
    // worked out once per field type.
    NumberType numberType() const;
    const IlFieldDef& field() const { return *field_; }

  private:
    Type_Common_Kestrum* declaringType_;
    const IlFieldDef* field_;
    ICLRType* fieldType_;
    Kestrum_Instance::FieldKey key_;
    mutable NumberType numberType_ = NumberType::IsNotNumber;
    mutable bool numberTypeKnown_ = false;
};
