#pragma once

#include <memory>

#include "interp/runtime/CrossBindProxy.h"
#include "interp/runtime/HostObject.h"

class IMethod;

// The native enumerator over an interpreted one: its step, current element and reset are
// found once, by name, when the proxy is made.
class Base_IEnumerator : public CrossBindProxy {
  public:
    Base_IEnumerator(const NativeType& type, std::shared_ptr<Kestrum_Instance> inst);

    HostObject Current() const;
    // A step that answers anything but a number box is a null-reference failure.
    bool MoveNext() const;
    void Reset() const;

  private:
    HostObject call(const std::shared_ptr<IMethod>& method) const;

    std::shared_ptr<IMethod> _MoveNext, _get_Current, _Reset;
};
