/*
 * Builds small object graphs by hand and checks how many nodes CycleCollector::collect() frees and
 * which objects die with them. The table-driven case watches objects through weak pointers, so
 * watching keeps nothing alive, and puts outside references into a separate held vector. The
 * second case lets another thread destroy objects while this thread keeps collecting. The
 * collector's state is static and outlives a single test, so the fixture collects before a case
 * starts and the threaded case compares with a count taken at its own start.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "interp/runtime/CycleCollector.h"
#include "interp/runtime/HostArray.h"
#include "interp/runtime/HostDictionary.h"
#include "interp/runtime/HostList.h"
#include "interp/runtime/Kestrum_Instance.h"
#include "tests/interp/NativeTestEnvironment.h"

namespace {

std::shared_ptr<Kestrum_Instance> object() {
    return std::make_shared<Kestrum_Instance>(nullptr);
}

void link(Kestrum_Instance& from, const char* field, HostObject to) {
    from.FieldAt(Kestrum_Instance::KeyOf(field)) = std::move(to);
}

class CycleCollectorTest : public ::testing::Test {
  protected:
    // Garbage cycles left by an earlier test would otherwise be added to the first count that a
    // case checks.
    CycleCollectorTest() { CycleCollector::collect(); }

    engine::TypeRegistry registry;
    NativeTestEnvironment env{registry};
};

// Each case builds a graph, hands the collector what it watches and keeps what it holds from
// outside; the collection frees exactly the unreachable cycles.
TEST_F(CycleCollectorTest, FreesOnlyCyclesThatNothingOutsideReferences) {
    const NativeType& any = env.nativeTypes().object();
    struct Case {
        const char* name;
        std::function<void(std::vector<std::weak_ptr<Kestrum_Instance>>& watched,
                           std::vector<HostObject>& held)>
            build;
        // Containers count as well: the last case watches one object but expects 4, for the
        // object, the list, the array and the dictionary.
        std::size_t freed;
        bool watchedGo;
    };
    const Case cases[] = {
        {"an object referencing itself",
         [](auto& watched, auto&) {
             auto a = object();
             link(*a, "self", a);
             watched.push_back(a);
         },
         1, true},
        {"a pair referencing each other",
         [](auto& watched, auto&) {
             auto a = object(), b = object();
             link(*a, "next", b);
             link(*b, "next", a);
             watched = {a, b};
         },
         2, true},
        {"a pair held from outside, and what it references",
         [](auto& watched, auto& held) {
             auto a = object(), b = object(), c = object();
             link(*a, "next", b);
             link(*b, "next", a);
             link(*b, "leaf", c);
             watched = {a, b, c};
             // Holding b is enough to keep all three, since b references both a and c.
             held.push_back(b);
         },
         0, false},
        {"a cycle through a list, an array and a dictionary",
         [&any](auto& watched, auto&) {
             auto a = object();
             auto list = std::make_shared<HostList>(any);
             auto array = std::make_shared<HostArray>(any, 1);
             auto map = std::make_shared<HostDictionary>(any);
             link(*a, "list", list);
             list->items().push_back(array);
             array->put(0, map);
             map->put(HostObject(int32_t(1)), a, true);
             watched.push_back(a);
         },
         4, true},
    };
    for (const Case& c : cases) {
        std::vector<std::weak_ptr<Kestrum_Instance>> watched;
        std::vector<HostObject> held;
        // The builders' own shared pointers end when build returns, so from here the graph lives
        // by its internal links and by held alone.
        c.build(watched, held);
        EXPECT_EQ(CycleCollector::collect(), c.freed) << c.name;
        for (const auto& w : watched) EXPECT_EQ(w.expired(), c.watchedGo) << c.name;
        // With the outside reference gone the held pair is an unreachable cycle too, and the next
        // collection must free it.
        held.clear();
        CycleCollector::collect();
        for (const auto& w : watched) EXPECT_TRUE(w.expired()) << c.name << ", once let go";
    }
}

// Objects made here and dropped on another thread while this one collects: each leaves the
// list before its members go.
TEST_F(CycleCollectorTest, ObjectsDroppedOnAnotherThreadLeaveTheList) {
    const std::size_t before = CycleCollector::tracked();
    std::vector<std::shared_ptr<Kestrum_Instance>> made;
    for (int i = 0; i < 2000; ++i) {
        made.push_back(object());
        // A number links to no other object, so these objects form no cycles and die by reference
        // count when the vector is cleared.
        link(*made.back(), "value", HostObject(int32_t(i)));
    }
    std::thread dropping([&made] { made.clear(); });
    for (int i = 0; i < 50; ++i) CycleCollector::collect();
    // The count is final only after the join; until then the other thread may still be destroying
    // objects.
    dropping.join();
    EXPECT_EQ(CycleCollector::tracked(), before);
}

}  // namespace
