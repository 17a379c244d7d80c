#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "resources/TObjectPool.h"
#include "resources/TSObjectPool.h"

TEST(ObjectPoolTest, HandsObjectsBackFirstInFirstOutWithoutResetting) {
    TObjectPool<int> pool;
    EXPECT_EQ(pool.Get(), nullptr);
    pool.Put(std::make_unique<int>(1));
    pool.Put(std::make_unique<int>(2));
    pool.Put(nullptr);
    EXPECT_EQ(pool.Count(), 2u);
    EXPECT_EQ(*pool.Get(), 1);
    EXPECT_EQ(*pool.Get(), 2);
    EXPECT_EQ(pool.Get(), nullptr);
}

TEST(ObjectPoolTest, AllocatesWhenEmptyOnlyWhenAsked) {
    TObjectPool<int> allocating(true);
    ASSERT_NE(allocating.Get(), nullptr);
    EXPECT_EQ(allocating.Count(), 0u);

    TSObjectPool<int> locked(true);
    ASSERT_NE(locked.Get(), nullptr);
    TSObjectPool<int> plain;
    EXPECT_EQ(plain.Get(), nullptr);
    plain.Put(std::make_unique<int>(7));
    EXPECT_EQ(*plain.Get(), 7);
}

TEST(ObjectPoolTest, LockedPoolPassesEveryObjectOnceBetweenThreads) {
    TSObjectPool<int> pool;
    constexpr int count = 20000;
    std::thread producer([&] {
        for (int i = 0; i < count; ++i) pool.Put(std::make_unique<int>(i));
    });
    std::vector<int> received;
    while (static_cast<int>(received.size()) < count) {
        if (auto item = pool.Get()) received.push_back(*item);
    }
    producer.join();
    for (int i = 0; i < count; ++i) ASSERT_EQ(received[i], i);
    EXPECT_EQ(pool.Count(), 0u);
}
