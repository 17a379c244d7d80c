#pragma once

#include "interp/runtime/HostObject.h"

class ICLRType;

// A field of either kind; a null _this means the static field.
class IField {
  public:
    virtual ~IField() = default;
    virtual void Set(const HostObject& _this, const HostObject& value) = 0;
    virtual HostObject Get(const HostObject& _this) = 0;
    virtual bool isStatic() const = 0;
    virtual ICLRType* DeclaringType() const = 0;
    virtual ICLRType* FieldType() const = 0;
};
