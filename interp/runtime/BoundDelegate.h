#pragma once

#include <functional>
#include <span>

#include "engine/reflect/Callable.h"
#include "interp/runtime/Collectable.h"
#include "interp/runtime/HostDelegate.h"
#include "interp/runtime/HostObject.h"

namespace engine {
class TypeInfo;
}

// A native delegate that knows its delegate type, so that interpreted code sees the type it
// made rather than the base delegate type.
class BoundDelegate : public engine::Callable, public Collectable {
  public:
    // The call gets the delegate's target (null for none), which the delegate holds rather
    // than the function, so that the cycle collector sees it.
    using Call =
        std::function<engine::Value(const HostObject& target, std::span<const engine::Value>)>;

    // Where the call runs an interpreted method, interpreted code that calls the delegate
    // enters it as a call of its own instead of going through native code.
    BoundDelegate(const engine::TypeInfo& type, engine::DelegateKey key, HostObject target,
                  Call function, std::shared_ptr<IMethod> method = nullptr)
        : Collectable(Kind::BoundDelegate),
          type_(&type),
          key_(key),
          runs_{std::move(target), std::move(method)},
          function_(std::move(function)) {}
    ~BoundDelegate() override { untrack(); }

    engine::Value call(std::span<const engine::Value> args) const override;
    engine::DelegateKey key() const override { return key_; }
    // The registered callback type; it lives as long as the type registry.
    const engine::TypeInfo& type() const { return *type_; }
    // The method and target it runs, where it was made over them; null otherwise.
    const HostDelegate::Entry* runs() const { return runs_.method ? &runs_ : nullptr; }

    // What the cycle collector follows, and lets go of once the delegate is unreachable.
    template <typename F>
    void forEachReference(F&& f) const {
        f(runs_.target);
    }
    void dropReferences() { runs_.target = HostObject(); }

  private:
    const engine::TypeInfo* type_;
    engine::DelegateKey key_;
    // The target, and the method where the call runs one.
    HostDelegate::Entry runs_;
    Call function_;
};
