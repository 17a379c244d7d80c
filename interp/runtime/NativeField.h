#pragma once

#include <functional>
#include <string>

#include "interp/runtime/HostObject.h"

class NativeType;

// A public native field (or property read and written as one).
class NativeField {
  public:
    using Getter = std::function<HostObject(const HostObject& self)>;
    using Setter = std::function<void(const HostObject& self, const HostObject& value)>;

    NativeField(const NativeType& declaring, std::string name, bool isStatic,
                const NativeType& type, Getter get, Setter set);

    const std::string& name() const { return name_; }
    bool isStatic() const { return isStatic_; }
    const NativeType& declaringType() const { return *declaring_; }
    const NativeType& fieldType() const { return *type_; }
    HostObject get(const HostObject& self) const { return get_(self); }
    // A read-only field refuses the write with an argument failure.
    void set(const HostObject& self, const HostObject& value) const;

  private:
    const NativeType* declaring_;
    std::string name_;
    bool isStatic_;
    const NativeType* type_;
    Getter get_;
    Setter set_;
};
