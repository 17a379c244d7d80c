/*
 * Checks HostDictionary against a simple reference built from standard containers. A fixed
 * pseudo-random run applies the same put and erase calls to both, comparing each result at once
 * and the full slot layout at intervals, so a mismatch in either lookup or slot reuse shows up. A
 * second test pins down which key kinds the int32 lookup accepts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "engine/reflect/TypeRegistry.h"
#include "interp/runtime/HostDictionary.h"
#include "interp/runtime/NativeTypes.h"

namespace {

// What the dictionary must do, kept the plain way: slots in order, a removed slot taken again
// by the next entry added.
struct Model {
    // Never shrinks: an erased slot stays as an empty optional, so later entries keep their
    // positions.
    std::vector<std::optional<std::pair<int32_t, int32_t>>> slots;
    // Used as a stack: after erasing slots 2 and then 5, the next new key takes 5 and the one
    // after it takes 2.
    std::vector<std::size_t> free;
    // Holds live keys only, so its size is the expected entry count, while slots also counts the
    // erased ones.
    std::map<int32_t, std::size_t> where;

    bool put(int32_t key, int32_t value, bool replace) {
        if (auto it = where.find(key); it != where.end()) {
            // With replace false an existing key keeps its old value and the call reports false.
            if (replace) slots[it->second]->second = value;
            return replace;
        }
        std::size_t slot = slots.size();
        if (!free.empty()) {
            slot = free.back();
            free.pop_back();
            slots[slot] = std::pair{key, value};
        } else {
            slots.emplace_back(std::pair{key, value});
        }
        where[key] = slot;
        return true;
    }
    bool erase(int32_t key) {
        auto it = where.find(key);
        if (it == where.end()) return false;
        slots[it->second].reset();
        // Must come before the map erase, which invalidates the iterator this slot number is read
        // from.
        free.push_back(it->second);
        where.erase(it);
        return true;
    }
};

void expectSame(const HostDictionary& dictionary, const Model& model) {
    ASSERT_EQ(dictionary.size(), model.where.size());
    // Equal lengths are needed before the loop indexes both sequences with the same i.
    ASSERT_EQ(dictionary.slots().size(), model.slots.size());
    for (std::size_t i = 0; i < model.slots.size(); ++i) {
        const HostDictionary::Entry& entry = dictionary.slots()[i];
        ASSERT_EQ(entry.used, model.slots[i].has_value()) << "slot " << i;
        if (!entry.used) continue;
        EXPECT_EQ(*entry.key.get<int32_t>(), model.slots[i]->first);
        EXPECT_EQ(*entry.value.get<int32_t>(), model.slots[i]->second);
    }
}

// Keys that share their buckets (multiples of the bucket counts, negative ones), added, replaced
// and removed in a long mixed run that grows the index several times and leaves it full of
// removed entries: every lookup and the slot order match the plain model.
TEST(HostDictionaryTest, MixedRunMatchesThePlainModel) {
    engine::TypeRegistry registry;
    NativeTypes types(registry);
    HostDictionary dictionary(types.object());
    Model model;
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // The lowest bit of this generator merely alternates, so the low eight bits are dropped
        // before the remainders and masks below use them.
        return seed >> 8;
    };
    const int32_t strides[] = {17, 37, 67, 131, 1};
    for (int step = 0; step < 20000; ++step) {
        const uint32_t r = next();
        // As 300 is a multiple of both 5 and 2, r % 300 alone settles stride and sign, giving at
        // most 300 distinct keys that recur throughout the run. For r = 7 the stride is 67 and the
        // key is -469.
        const int32_t key = static_cast<int32_t>(r % 300) * strides[r % 5] * (r & 1 ? -1 : 1);
        const int32_t value = static_cast<int32_t>(next() % 1000);
        switch (next() % 4) {
            case 0:
            case 1:
                ASSERT_EQ(dictionary.put(key, value, r & 2), model.put(key, value, r & 2));
                break;
            case 2:
                ASSERT_EQ(dictionary.erase(key), model.erase(key));
                break;
            default: {
                const HostObject* found = dictionary.find(key);
                auto it = model.where.find(key);
                ASSERT_EQ(found != nullptr, it != model.where.end()) << "key " << key;
                // Compares addresses: both lookups must return the same stored value object, or
                // both null.
                EXPECT_EQ(dictionary.findInt32(key), found) << "key " << key;
                if (found) EXPECT_EQ(*found->get<int32_t>(), model.slots[it->second]->second);
            }
        }
        if (step % 1000 == 0) expectSame(dictionary, model);
    }
    expectSame(dictionary, model);
    for (const auto& [key, slot] : model.where) ASSERT_NE(dictionary.find(key), nullptr);

    dictionary.clear();
    EXPECT_EQ(dictionary.size(), 0u);
    EXPECT_EQ(dictionary.find(strides[0]), nullptr);
    // Returns true even without replace, because the key is new to the emptied dictionary.
    EXPECT_TRUE(dictionary.put(HostObject::text("k"), int32_t(1), false));
    EXPECT_EQ(*dictionary.find(HostObject::text("k"))->get<int32_t>(), 1);
}

// The int32 look-up takes only an int32 key, as the general one compares numbers by kind.
TEST(HostDictionaryTest, Int32LookUpFindsOnlyInt32Keys) {
    engine::TypeRegistry registry;
    NativeTypes types(registry);
    HostDictionary dictionary(types.object());
    EXPECT_EQ(dictionary.findInt32(5), nullptr);
    dictionary.put(int64_t(5), int32_t(1), false);
    dictionary.put(HostObject::text("5"), int32_t(2), false);
    // A key of true must not answer a lookup for 1, checked below.
    dictionary.put(true, int32_t(3), false);
    EXPECT_EQ(dictionary.findInt32(5), nullptr);
    EXPECT_EQ(dictionary.findInt32(1), nullptr);
    dictionary.put(int32_t(5), int32_t(4), false);
    ASSERT_NE(dictionary.findInt32(5), nullptr);
    EXPECT_EQ(dictionary.findInt32(5), dictionary.find(int32_t(5)));
    // The value 4 shows that int32 5 got its own entry beside int64 5, which was stored with 1.
    EXPECT_EQ(*dictionary.findInt32(5)->get<int32_t>(), 4);
}

}  // namespace
