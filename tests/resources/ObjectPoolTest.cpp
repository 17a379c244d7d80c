/*
 * Holds a plain and a locked object pool to the same contract: first in first out, null from an
 * empty pool unless allocation is on, and a count of idle objects only. Two tests run the locked
 * pool from two threads.
 */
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
    // A null is dropped, so three calls leave a count of 2 and Get can use null to mean empty.
    pool.Put(nullptr);
    EXPECT_EQ(pool.Count(), 2u);
    EXPECT_EQ(*pool.Get(), 1);
    EXPECT_EQ(*pool.Get(), 2);
    EXPECT_EQ(pool.Get(), nullptr);
}

TEST(ObjectPoolTest, AllocatesWhenEmptyOnlyWhenAsked) {
    TObjectPool<int> allocating(true);
    ASSERT_NE(allocating.Get(), nullptr);
    // The object made by Get belongs to the caller and is not counted until it is put back.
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
        // A null only means that the producer has not caught up, so the loop tries again. With one
        // producer and one consumer the order must hold, so element i is the number i.
        if (auto item = pool.Get()) received.push_back(*item);
    }
    producer.join();
    for (int i = 0; i < count; ++i) ASSERT_EQ(received[i], i);
    EXPECT_EQ(pool.Count(), 0u);
}

TEST(ObjectPoolTest, ClearEmptiesAndAllocationCanBeSwitched) {
    // Both pools are built in each round, but only the one chosen by the flag is used.
    for (bool locked : {false, true}) {
        TObjectPool<int> plain;
        TSObjectPool<int> shared;
        auto put = [&](int v) {
            locked ? shared.Put(std::make_unique<int>(v)) : plain.Put(std::make_unique<int>(v));
        };
        put(1);
        put(2);
        locked ? shared.Clear() : plain.Clear();
        EXPECT_EQ(locked ? shared.Count() : plain.Count(), 0u) << locked;
        locked ? shared.allocWhenEmpty(true) : plain.allocWhenEmpty(true);
        EXPECT_NE(locked ? shared.Get() : plain.Get(), nullptr) << locked;
    }
}

TEST(ObjectPoolTest, LockedPoolCountsWhileTwoThreadsTakeAndGive) {
    TSObjectPool<int> pool(true);
    constexpr int rounds = 20000;
    auto churn = [&] {
        for (int i = 0; i < rounds; ++i) {
            // Allocation is on throughout, so the result can be used without a null check.
            auto item = pool.Get();
            *item = i;
            pool.Put(std::move(item));
            // Sets the value the switch already has, at i = 0, 97, 194 and so on, to mix this call
            // with the other thread's Get and Put without changing the outcome.
            if (i % 97 == 0) pool.allocWhenEmpty(true);
        }
    };
    std::thread other(churn);
    std::size_t maxSeen = 0;
    churn();
    other.join();
    // Read after the join, when both threads have given their objects back. One is possible if the
    // threads never held objects at the same time.
    maxSeen = pool.Count();
    // Each thread holds at most one object at a time, so at most two were ever made.
    EXPECT_GE(maxSeen, 1u);
    EXPECT_LE(maxSeen, 2u);
}
