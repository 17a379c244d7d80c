#pragma once

#include <memory>

#include "interp/runtime/ICrossBind.h"
#include "interp/runtime/Kestrum_Instance.h"
#include "interp/runtime/NativeTypes.h"

// A binding of one native interface to its proxy class; bindings hold no state of their own.
template <typename Proxy>
class CrossBindFor : public ICrossBind {
  public:
    CrossBindFor(const NativeTypes& types, const char* interfaceName)
        : type_(types.find(interfaceName)) {}

    const NativeType* Type() const override { return type_; }
    // A new proxy on every crossing.
    HostObject CreateBind(Kestrum_Instance& inst) override {
        return HostObject(std::shared_ptr<CrossBindProxy>(
            std::make_shared<Proxy>(*type_, inst.shared_from_this())));
    }

  private:
    const NativeType* type_;
};
