#include "engine/core/Delegate.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<std::size_t> skippedCalls{0};
}  // namespace

std::size_t DelegateSkips::count() {
    return skippedCalls.load();
}

void DelegateSkips::add() {
    skippedCalls.fetch_add(1);
}

void DelegateSkips::reset() {
    skippedCalls = 0;
}

DelegateKey DelegateKey::named(const void* target, std::string_view name) {
    DelegateKey key;
    key.target = target;
    std::size_t h = std::hash<std::string_view>{}(name);
    // Tag the second word so a named key never equals the key of a function pointer.
    std::size_t tag = ~std::size_t{0};
    std::memcpy(key.function.data(), &h, sizeof h);
    std::memcpy(key.function.data() + sizeof h, &tag, sizeof tag);
    return key;
}

std::size_t DelegateKeyHash::operator()(const DelegateKey& key) const noexcept {
    std::size_t h = std::hash<const void*>{}(key.target);
    for (unsigned char b : key.function) h = h * 1099511628211ull ^ b;
    return h;
}

}  // namespace engine
