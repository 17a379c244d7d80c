/*
 * Reads and writes an interpreted type's fields by finding the holder first, an instance or the
 * declaring type's static instance, and then looking the value up there under a key made once from
 * the field's name. The field's number type is worked out on demand and kept until the field type
 * is replaced.
 */
#include "interp/runtime/Field_Common_Kestrum.h"

#include "interp/metadata/IlFieldDef.h"
#include "interp/metadata/IlTypeRef.h"
#include "interp/runtime/HostException.h"
#include "interp/runtime/IKestrum_Environment.h"
#include "interp/runtime/Kestrum_Instance.h"
#include "interp/runtime/NativeType.h"
#include "interp/runtime/Type_Common_Kestrum.h"
#include "interp/runtime/ValueOnStack.h"

namespace {

// An object that holds no interpreted instance raises the same NullReference error as a missing
// one would.
Kestrum_Instance& holderOf(Type_Common_Kestrum& type, const HostObject& _this) {
    if (_this.isNull()) return type.statics();
    const auto* instance = _this.get<std::shared_ptr<Kestrum_Instance>>();
    if (!instance)
        throw HostException(HostErrorKind::NullReference,
                            "Object reference not set to an instance of an object.");
    return **instance;
}

// The type a field holds, without the modifiers (volatile) that change only how it is reached.
const IlTypeRef* heldType(const IlTypeRef* type) {
    // Modifiers can wrap one another, so the loop peels until a plain type is left: a volatile
    // int32 resolves as int32.
    while (type->kind() == IlTypeRef::Kind::RequiredModifier ||
           type->kind() == IlTypeRef::Kind::OptionalModifier)
        type = type->elementType();
    return type;
}

}  // namespace

Field_Common_Kestrum::Field_Common_Kestrum(Type_Common_Kestrum& type, const IlFieldDef& field)
    : declaringType_(&type),
      field_(&field),
      fieldType_(type.env()->GetType(heldType(field.fieldType())->fullName())),
      key_(Kestrum_Instance::KeyOf(field.name())) {}

void Field_Common_Kestrum::Set(const HostObject& _this, const HostObject& value) {
    holderOf(*declaringType_, _this).FieldAt(key_) = value;
}

// Looks up with FindField and not FieldAt, so that reading an unset field adds no entry to the
// holder.
HostObject Field_Common_Kestrum::Get(const HostObject& _this) {
    const HostObject* value = holderOf(*declaringType_, _this).FindField(key_);
    return value ? *value : HostObject();
}

NumberType Field_Common_Kestrum::numberType() const {
    if (numberTypeKnown_) return numberType_;
    const NativeType* native = fieldType_ ? fieldType_->TypeForSystem() : nullptr;
    const NumberType code = native ? ValueOnStack::GetTypeCode(*native) : NumberType::IsNotNumber;
    // A type code that has no number box counts as IsNotNumber, so callers can take any other
    // answer as boxable.
    numberType_ = ValueOnStack::HasBox(code) ? code : NumberType::IsNotNumber;
    // A type not known yet may be later.
    numberTypeKnown_ = fieldType_ != nullptr;
    return numberType_;
}

Kestrum_Instance& Field_Common_Kestrum::statics() const {
    return declaringType_->statics();
}

bool Field_Common_Kestrum::isStatic() const {
    return field_->isStatic();
}

ICLRType* Field_Common_Kestrum::DeclaringType() const {
    return declaringType_;
}
