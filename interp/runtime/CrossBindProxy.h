#pragma once

#include <memory>

class Kestrum_Instance;
class NativeType;

// A native object standing for an interpreted one under a native interface; it keeps the
// interpreted object alive.
class CrossBindProxy {
  public:
    CrossBindProxy(const NativeType& type, std::shared_ptr<Kestrum_Instance> inst)
        : type_(&type), inst_(std::move(inst)) {}
    virtual ~CrossBindProxy() = default;

    // The native interface the proxy implements.
    const NativeType& interfaceType() const { return *type_; }
    Kestrum_Instance& inst() const { return *inst_; }
    const std::shared_ptr<Kestrum_Instance>& instPointer() const { return inst_; }

  private:
    const NativeType* type_;
    std::shared_ptr<Kestrum_Instance> inst_;
};
