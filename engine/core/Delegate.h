#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

namespace engine {

// Identity of a callback: the bound object (or none) and the function, whatever the signature.
struct DelegateKey {
    const void* target = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> function{};

    bool operator==(const DelegateKey&) const = default;
    bool empty() const { return target == nullptr && function == decltype(function){}; }

    // A key for a lambda that must be found again: the owner plus a name of the caller's choosing.
    static DelegateKey named(const void* target, std::string_view name);

    template <typename Fn>
    static DelegateKey of(const void* target, Fn fn) {
        static_assert(sizeof(Fn) <= sizeof(function), "function pointer too wide for a key");
        DelegateKey key;
        key.target = target;
        std::memcpy(key.function.data(), &fn, sizeof(Fn));
        return key;
    }
};

struct DelegateKeyHash {
    std::size_t operator()(const DelegateKey& key) const noexcept;
};

// Calls skipped because the object a delegate was bound to had gone (all signatures together).
struct DelegateSkips {
    static std::size_t count();
    static void add();
    static void reset();
};

// A bound object that can tell it has gone: a scene object (shared-owned, marked destroyed).
template <typename T>
concept LivenessAware = requires(const T* object) {
    object->weak_from_this();
    { object->isDestroyed() } -> std::convertible_to<bool>;
};

template <typename Signature>
class Delegate;

// A callable with identity: two delegates are equal when they bind the same function to the
// same object, so registries can find and remove them.
template <typename R, typename... Args>
class Delegate<R(Args...)> {
  public:
    Delegate() = default;

    // A free function; its address is its identity.
    Delegate(R (*fn)(Args...))
        : key_(fn ? DelegateKey::of(nullptr, fn) : DelegateKey{}), call_(fn) {}

    // A method of an object. A scene object is held weakly: once it is destroyed the call is
    // skipped (and counted in DelegateSkips) instead of reaching a component that never
    // unregistered.
    template <typename T>
    static Delegate bind(T* object, R (T::*method)(Args...)) {
        return bound(object, method);
    }

    template <typename T>
    static Delegate bind(const T* object, R (T::*method)(Args...) const) {
        return bound(object, method);
    }

    // Any callable, found again through the key given here.
    template <typename F>
    static Delegate withKey(DelegateKey key, F&& fn) {
        Delegate d;
        d.key_ = key;
        d.call_ = std::forward<F>(fn);
        return d;
    }

    R operator()(Args... args) const { return call_(std::forward<Args>(args)...); }
    explicit operator bool() const { return static_cast<bool>(call_); }

    const DelegateKey& key() const { return key_; }
    const void* target() const { return key_.target; }

    bool operator==(const Delegate& other) const { return key_ == other.key_; }

  private:
    template <typename T, typename Method>
    static Delegate bound(T* object, Method method) {
        Delegate d;
        d.key_ = DelegateKey::of(object, method);
        auto call = [object, method](Args... args) -> R {
            return (object->*method)(std::forward<Args>(args)...);
        };
        d.call_ = call;
        if constexpr (LivenessAware<T>) {
            std::weak_ptr<const void> owner = object->weak_from_this();
            // Not yet shared-owned (bound from its own constructor): nothing to watch.
            if (owner.owner_before(std::weak_ptr<const void>()) ||
                std::weak_ptr<const void>().owner_before(owner)) {
                d.call_ = [object, owner, call](Args... args) -> R {
                    auto alive = owner.lock();
                    if (!alive || object->isDestroyed()) {
                        DelegateSkips::add();
                        return R();
                    }
                    return call(std::forward<Args>(args)...);
                };
            }
        }
        return d;
    }

    DelegateKey key_;
    std::function<R(Args...)> call_;
};

}  // namespace engine

template <typename Signature>
struct std::hash<engine::Delegate<Signature>> {
    std::size_t operator()(const engine::Delegate<Signature>& d) const noexcept {
        return engine::DelegateKeyHash{}(d.key());
    }
};
