#pragma once

#include <functional>
#include <memory>
#include <span>

#include "engine/core/Delegate.h"

namespace engine {

class Value;

// A function carried inside a Value: a script function, a native delegate, or a lambda.
// Its key is its identity, so a delegate made from it can be found and removed again.
class Callable {
  public:
    virtual ~Callable() = default;
    virtual Value call(std::span<const Value> args) const = 0;
    virtual DelegateKey key() const = 0;

    using Function = std::function<Value(std::span<const Value>)>;
    static std::shared_ptr<Callable> of(DelegateKey key, Function function);
};

}  // namespace engine
