/*
 * Checks that delegates compare and hash by a key and not by the code they hold. The key comes
 * from an object and its method, from a free function, or from an object and a name given by the
 * caller. That lets a callback be found again, or kept once in a set, by building an equal one.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "engine/core/Delegate.h"

namespace {

// The methods add different amounts, so the total tells which of them ran.
struct Counter {
    int hits = 0;
    void tick() { ++hits; }
    void other() { hits += 10; }
    void take(int n) { hits += n; }
};

void freeTick() {}

using Callback = engine::Delegate<void()>;

TEST(DelegateTest, SameFunctionOnSameObjectIsTheSameCallback) {
    Counter a, b;
    EXPECT_EQ(Callback::bind(&a, &Counter::tick), Callback::bind(&a, &Counter::tick));
    EXPECT_NE(Callback::bind(&a, &Counter::tick), Callback::bind(&b, &Counter::tick));
    EXPECT_NE(Callback::bind(&a, &Counter::tick), Callback::bind(&a, &Counter::other));
    EXPECT_EQ(Callback(&freeTick), Callback(&freeTick));
    // Identity does not depend on the signature.
    EXPECT_EQ(engine::Delegate<void(int)>::bind(&a, &Counter::take).key(),
              engine::Delegate<void(int)>::bind(&a, &Counter::take).key());
}

TEST(DelegateTest, CallsAndHashes) {
    Counter a;
    std::unordered_set<Callback> set;
    set.insert(Callback::bind(&a, &Counter::tick));
    set.insert(Callback::bind(&a, &Counter::tick));
    set.insert(Callback::bind(&a, &Counter::other));
    // The second insert equals the first and is dropped.
    EXPECT_EQ(set.size(), 2u);
    for (const auto& cb : set) cb();
    // 1 + 10, whatever order the set calls them in.
    EXPECT_EQ(a.hits, 11);
}

TEST(DelegateTest, LambdasAreFoundByTheirKey) {
    Counter a;
    auto first = Callback::withKey(engine::DelegateKey::named(&a, "refresh"), [&a] { a.tick(); });
    // Equal to `first` although its body differs: with a named key, only the object and the name
    // count.
    auto again = Callback::withKey(engine::DelegateKey::named(&a, "refresh"), [] {});
    auto other = Callback::withKey(engine::DelegateKey::named(&a, "close"), [] {});
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    EXPECT_FALSE(static_cast<bool>(Callback{}));
    EXPECT_TRUE(Callback{}.key().empty());
}

}  // namespace
