#pragma once

#include "engine/reflect/Callable.h"

namespace engine {
class TypeInfo;
}

// A native delegate that knows its delegate type, so that interpreted code sees the type it
// made rather than the base delegate type.
class BoundDelegate : public engine::Callable {
  public:
    BoundDelegate(const engine::TypeInfo& type, engine::DelegateKey key, Function function)
        : type_(&type), key_(key), function_(std::move(function)) {}

    engine::Value call(std::span<const engine::Value> args) const override;
    engine::DelegateKey key() const override { return key_; }
    // The registered callback type; it lives as long as the type registry.
    const engine::TypeInfo& type() const { return *type_; }

  private:
    const engine::TypeInfo* type_;
    engine::DelegateKey key_;
    Function function_;
};
