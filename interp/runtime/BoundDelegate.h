#pragma once

#include "engine/reflect/Callable.h"
#include "interp/runtime/HostDelegate.h"

namespace engine {
class TypeInfo;
}

// A native delegate that knows its delegate type, so that interpreted code sees the type it
// made rather than the base delegate type.
class BoundDelegate : public engine::Callable {
  public:
    BoundDelegate(const engine::TypeInfo& type, engine::DelegateKey key, Function function)
        : type_(&type), key_(key), function_(std::move(function)) {}
    // One that function runs method on target with: interpreted code that calls it enters the
    // method as a call of its own instead of going through native code.
    BoundDelegate(const engine::TypeInfo& type, engine::DelegateKey key, Function function,
                  HostDelegate::Entry runs)
        : type_(&type), key_(key), function_(std::move(function)), runs_(std::move(runs)) {}

    engine::Value call(std::span<const engine::Value> args) const override;
    engine::DelegateKey key() const override { return key_; }
    // The registered callback type; it lives as long as the type registry.
    const engine::TypeInfo& type() const { return *type_; }
    // The method and target it runs, where it was made over them; null otherwise.
    const HostDelegate::Entry* runs() const { return runs_.method ? &runs_ : nullptr; }

  private:
    const engine::TypeInfo* type_;
    engine::DelegateKey key_;
    Function function_;
    HostDelegate::Entry runs_;
};
