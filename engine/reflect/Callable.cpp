/*
 * Pairs a std::function with a key fixed at construction and hands it out as a shared Callable.
 * The concrete class stays local to this source, so callers reach it through Callable::of().
 */
#include "engine/reflect/Callable.h"

#include "engine/reflect/Value.h"

namespace engine {
namespace {

class FunctionCallable : public Callable {
  public:
    FunctionCallable(DelegateKey key, Function function)
        : key_(key), function_(std::move(function)) {}
    Value call(std::span<const Value> args) const override { return function_(args); }
    DelegateKey key() const override { return key_; }

  private:
    DelegateKey key_;
    Function function_;
};

}  // namespace

std::shared_ptr<Callable> Callable::of(DelegateKey key, Function function) {
    return std::make_shared<FunctionCallable>(key, std::move(function));
}

}  // namespace engine
