/*
 * Drives MsgUtil through its static calls: listeners are added under an event name, fired with
 * callFunc, and removed by listener, key or name. That registry is shared between tests, so both
 * fixtures reset it before and after each one. Listeners write their names into `heard`, which is
 * compared with an expected order. MsgUtilTest binds methods of Ear objects kept outside the
 * registry, while MsgUtilInPlaceTest registers lambdas that hold their own state, so it also
 * exercises how listeners are stored while a firing changes the list. Script dispatch runs against
 * a callback standing in for the Lua machine.
 */
#include <gtest/gtest.h>

#include <any>
#include <deque>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/MsgUtil.h"

namespace {

using Listener = MsgUtil::funcDelegate;

// Listener objects that note their name on every call and can act first.
struct Ear {
    std::string name;
    std::vector<std::string>* heard;
    std::function<void()> action;

    void hear(const std::any&) {
        // The name is noted before the action runs, so `heard` gives the order in which calls
        // begin, and a listener that throws still appears in it.
        heard->push_back(name);
        if (action) action();
    }
    // Builds a new delegate each time. Removal with it works because delegates bound to the same
    // object and method count as the same listener. It refers to this Ear, which must stay alive
    // while registered.
    Listener listener() { return Listener::bind(this, &Ear::hear); }
};

class MsgUtilTest : public ::testing::Test {
  protected:
    void SetUp() override { MsgUtil::reset(); }
    void TearDown() override { MsgUtil::reset(); }

    Ear& ear(const std::string& name) { return ears.emplace_back(Ear{name, &heard, {}}); }

    // A deque keeps references to its elements valid through emplace_back. The tests hold Ear& and
    // listeners are bound to these objects, so a vector that reallocates would leave both
    // dangling.
    std::deque<Ear> ears;
    std::vector<std::string> heard;
};

TEST_F(MsgUtilTest, KeysAreUniqueAndASameListenerKeepsItsKey) {
    Ear& a = ear("a");
    Ear& b = ear("b");
    EXPECT_EQ(MsgUtil::addEventListener("configComplete", a.listener()), 0);
    EXPECT_EQ(MsgUtil::addEventListener("mapLoaded", b.listener()), 1);
    // Built anew, bound to the same method and object: the same listener.
    EXPECT_EQ(MsgUtil::addEventListener("configComplete", a.listener()), 0);
    // A key belongs to a listener under one name: a holds 0 for "configComplete" and gets 2 here.
    EXPECT_EQ(MsgUtil::addEventListener("mapLoaded", a.listener()), 2);
    MsgUtil::callFunc("configComplete");
    EXPECT_EQ(heard, std::vector<std::string>{"a"});

    MsgUtil::removeAllEventListener();
    MsgUtil::callFunc("mapLoaded");
    EXPECT_EQ(heard.size(), 1u);
    // Removing everything does not rewind the key counter: 0, 1 and 2 were handed out, so 3
    // follows. Only reset() starts again at 0, which the first expectation of this test relies on.
    EXPECT_EQ(MsgUtil::addEventListener("mapLoaded", b.listener()), 3);
}

TEST_F(MsgUtilTest, PassesTheArgumentInRegistrationOrder) {
    std::vector<std::any> got;
    struct Target {
        std::vector<std::any>* got;
        void first(const std::any& arg) { got->push_back(arg); }
        void second(const std::any& arg) { got->push_back(arg); }
    } target{&got};
    MsgUtil::addEventListener("SKILL_COOLDOWN", Listener::bind(&target, &Target::second));
    MsgUtil::addEventListener("SKILL_COOLDOWN", Listener::bind(&target, &Target::first));
    MsgUtil::callFunc("SKILL_COOLDOWN", 1201);
    MsgUtil::callFunc("SKILL_COOLDOWN");
    MsgUtil::callFunc("nobody listens", 5);
    // Two listeners times two firings make four entries; firing a name without listeners adds
    // nothing and does not fail.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(std::any_cast<int>(got[0]), 1201);
    EXPECT_EQ(std::any_cast<int>(got[1]), 1201);
    // A firing without an argument hands the listeners an empty std::any.
    EXPECT_FALSE(got[2].has_value());
}

TEST_F(MsgUtilTest, RemovesByListenerKeyAndName) {
    Ear& a = ear("a");
    Ear& b = ear("b");
    Ear& c = ear("c");
    MsgUtil::addEventListener("e", a.listener());
    // Keys run a 0, b 1, c 2, then a under "other" 3. When b is added again at the end it gets 4,
    // not its old 1.
    const int keyB = MsgUtil::addEventListener("e", b.listener());
    MsgUtil::addEventListener("e", c.listener());
    MsgUtil::addEventListener("other", a.listener());
    // Only the registration under "e" goes; the one under "other" stays, so "a" is still heard
    // below.
    MsgUtil::removeEventListener("e", a.listener());
    MsgUtil::removeEventListener("e", keyB);
    // An unknown key or name is ignored, which leaves c in place.
    MsgUtil::removeEventListener("e", 999);
    MsgUtil::removeEventListener("missing", a.listener());
    MsgUtil::callFunc("e");
    MsgUtil::callFunc("other");
    EXPECT_EQ(heard, (std::vector<std::string>{"c", "a"}));
    MsgUtil::removeEventListener("e", c.listener());
    MsgUtil::removeEventListener("other");
    heard.clear();
    MsgUtil::callFunc("e");
    MsgUtil::callFunc("other");
    EXPECT_TRUE(heard.empty());
    // The emptied name starts a fresh list.
    EXPECT_EQ(MsgUtil::addEventListener("e", b.listener()), 4);
    MsgUtil::callFunc("e");
    EXPECT_EQ(heard, std::vector<std::string>{"b"});
}

// The expected orders match a walk by index that looks at the list afresh at each step. If b at
// index 1 removes itself, c slides down to 1 while the walk moves on to 2, so c is missed in this
// firing and heard in the next.
struct WalkCase {
    const char* label;
    // What listener "b" (second of a, b, c) does during the first firing.
    std::function<void(Ear& a, Ear& b, Ear& c, Ear& late)> action;
    std::vector<std::string> firstFiring;
    std::vector<std::string> secondFiring;
};

TEST_F(MsgUtilTest, FiringWalksTheLiveList) {
    const std::vector<WalkCase> cases = {
        {"removes itself: the next one is skipped once",
         [](Ear&, Ear& b, Ear&, Ear&) { MsgUtil::removeEventListener("e", b.listener()); },
         {"a", "b"},
         {"a", "c"}},
        {"removes the one before: the next one is skipped once",
         [](Ear& a, Ear&, Ear&, Ear&) { MsgUtil::removeEventListener("e", a.listener()); },
         {"a", "b"},
         {"b", "c"}},
        {"removes the one after",
         [](Ear&, Ear&, Ear& c, Ear&) { MsgUtil::removeEventListener("e", c.listener()); },
         {"a", "b"},
         {"a", "b"}},
        {"adds one: called in the same firing",
         [](Ear&, Ear&, Ear&, Ear& late) { MsgUtil::addEventListener("e", late.listener()); },
         {"a", "b", "c", "late"},
         {"a", "b", "c", "late"}},
        {"drops the name: the rest is still called, newcomers are not",
         [](Ear&, Ear&, Ear&, Ear& late) {
             // The walk keeps going over the dropped list and still reaches c. The new listener
             // lands in a separate list, which only the second firing sees.
             MsgUtil::removeEventListener("e");
             MsgUtil::addEventListener("e", late.listener());
         },
         {"a", "b", "c"},
         {"late"}},
        {"drops everything",
         [](Ear&, Ear&, Ear&, Ear&) { MsgUtil::removeAllEventListener(); },
         {"a", "b", "c"},
         {}},
    };
    for (const auto& c : cases) {
        // The cases share one fixture, so each must clear the registry itself. This comes before
        // ears.clear() so that no registered listener is left bound to a destroyed Ear.
        MsgUtil::reset();
        ears.clear();
        Ear& a = ear("a");
        Ear& b = ear("b");
        Ear& cEar = ear("c");
        Ear& late = ear("late");
        for (Ear* e : {&a, &b, &cEar}) MsgUtil::addEventListener("e", e->listener());
        // Setting the action after registration works because the listener is bound to the Ear
        // itself. The flag lives in the closure stored there and flips before the action runs, so
        // the second firing shows only the list the first one left behind.
        b.action = [&, done = false]() mutable {
            if (!std::exchange(done, true)) c.action(a, b, cEar, late);
        };
        heard.clear();
        MsgUtil::callFunc("e");
        EXPECT_EQ(heard, c.firstFiring) << c.label;
        heard.clear();
        MsgUtil::callFunc("e");
        EXPECT_EQ(heard, c.secondFiring) << c.label;
    }
}

// Listeners that own their state (a name long enough to live on the heap) and read it after
// acting, so that a listener destroyed or moved while it runs shows as a use after free.
class MsgUtilInPlaceTest : public ::testing::Test {
  public:
    using Action = std::function<void()>;

    void SetUp() override { MsgUtil::reset(); }
    void TearDown() override { MsgUtil::reset(); }

    // The key made from fixture and name is the listener's whole identity; the closure plays no
    // part in it. That lets remove() build a listener without an action and still match the stored
    // one.
    Listener owning(const std::string& name, Action action = {}) {
        return Listener::withKey(
            engine::DelegateKey::named(this, name),
            [this, name, padded = name + std::string(40, '.'), action](const std::any&) {
                // Testing the action first keeps listeners without one out of `acted`. A plain c
                // that is replaced by a c with an action can therefore still act once.
                if (action && acted.insert(name).second) action();
                // Noted after the action, unlike in Ear, so a nested firing is heard before the
                // listener that raised it.
                heard.push_back(padded.substr(0, name.size()));
            });
    }
    void listen(const std::string& name, Action action = {}) {
        MsgUtil::addEventListener("e", owning(name, std::move(action)));
    }
    void remove(const std::string& name) { MsgUtil::removeEventListener("e", owning(name)); }

    std::vector<std::string> heard;
    // Names whose action ran: each acts the first time it is called only.
    std::set<std::string> acted;
};

TEST_F(MsgUtilInPlaceTest, ListenersRunWhereTheyAreStoredWhileTheListChanges) {
    struct Case {
        const char* label;
        // What "b" (second of a, b, c) does the first time it is called.
        std::function<void(MsgUtilInPlaceTest&)> action;
        std::vector<std::string> firstFiring;
        std::vector<std::string> secondFiring;
    };
    const std::vector<std::string> abcAndNewcomers = [] {
        std::vector<std::string> names{"a", "b", "c"};
        // Gives 67 names in all: a, b, c and n0 to n63.
        for (int i = 0; i < 64; ++i) names.push_back("n" + std::to_string(i));
        return names;
    }();
    const std::vector<Case> cases = {
        {"removes itself", [](MsgUtilInPlaceTest& t) { t.remove("b"); }, {"a", "b"}, {"a", "c"}},
        {"removes a later one",
         [](MsgUtilInPlaceTest& t) { t.remove("c"); },
         {"a", "b"},
         {"a", "b"}},
        {"adds enough listeners to move the list",
         [](MsgUtilInPlaceTest& t) {
             // The list grows from 3 to 67 entries while b is running. The newcomers land behind
             // the walk's position, so the same firing reaches them.
             for (int i = 0; i < 64; ++i) t.listen("n" + std::to_string(i));
         },
         abcAndNewcomers, abcAndNewcomers},
        {"removes itself, then adds",
         [](MsgUtilInPlaceTest& t) {
             // The list becomes a, c, d with the walk going on at index 2: d is called and c is
             // skipped this time.
             t.remove("b");
             t.listen("d");
         },
         {"a", "b", "d"},
         {"a", "c", "d"}},
        {"drops the name",
         [](MsgUtilInPlaceTest&) { MsgUtil::removeEventListener("e"); },
         {"a", "b", "c"},
         {}},
        {"drops everything",
         [](MsgUtilInPlaceTest&) { MsgUtil::removeAllEventListener(); },
         {"a", "b", "c"},
         {}},
        {"raises the event again, in which c removes b",
         [](MsgUtilInPlaceTest& t) {
             // The nested firing walks a, b and the new c, which then removes b. The outer b is
             // noted after that, giving a, a, b, c, b. The outer walk goes on at index 2 of the
             // remaining a, c and ends.
             t.remove("c");
             t.listen("c", [&t] { t.remove("b"); });
             MsgUtil::callFunc("e");
         },
         {"a", "a", "b", "c", "b"},
         {"a", "c"}},
        {"removes itself and raises the event again",
         [](MsgUtilInPlaceTest& t) {
             // The nested firing sees only a and c. Then the outer b is noted, and its walk
             // resumes at index 2, past the end, so c is not called twice.
             t.remove("b");
             MsgUtil::callFunc("e");
         },
         {"a", "a", "c", "b"},
         {"a", "c"}},
    };
    for (const Case& c : cases) {
        MsgUtil::reset();
        // Without this, b would count as having acted in an earlier case and would leave the list
        // unchanged.
        acted.clear();
        listen("a");
        listen("b", [this, &c] { c.action(*this); });
        listen("c");
        heard.clear();
        MsgUtil::callFunc("e");
        EXPECT_EQ(heard, c.firstFiring) << c.label;
        heard.clear();
        MsgUtil::callFunc("e");
        EXPECT_EQ(heard, c.secondFiring) << c.label;
    }
}

TEST_F(MsgUtilInPlaceTest, AListenerKeepsWhatItChangesInItself) {
    std::vector<int> counts;
    MsgUtil::addEventListener("e", Listener::withKey(engine::DelegateKey::named(this, "counter"),
                                                     [&counts, calls = 0](const std::any&) mutable {
                                                         // The count lives inside the stored callable. If
                                                         // each firing ran a fresh copy, the result would be
                                                         // 1, 1, 1.
                                                         counts.push_back(++calls);
                                                     }));
    for (int i = 0; i < 3; ++i) MsgUtil::callFunc("e");
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3}));
}

TEST_F(MsgUtilTest, ThrowingListenerStopsTheWalkAndReachesTheRaiser) {
    Ear& a = ear("a");
    Ear& b = ear("b");
    a.action = [] { throw std::runtime_error("listener failed"); };
    MsgUtil::addEventListener("e", a.listener());
    MsgUtil::addEventListener("e", b.listener());
    // The exception leaves callFunc uncaught, and b, next in the list, is never called.
    EXPECT_THROW(MsgUtil::callFunc("e"), std::runtime_error);
    EXPECT_EQ(heard, std::vector<std::string>{"a"});
}

TEST_F(MsgUtilTest, DispatchToLuaGoesThroughTheScriptCall) {
    MsgUtil::dispatchToLua({"CREATE_USER"});  // no machine: dropped

    std::vector<std::string> calls;
    engine::Value::Array lastArgs;
    MsgUtil::setScriptCall([&](std::string_view function, const engine::Value::Array& args) {
        // Recorded before the throw below, so the failing call counts too: two calls in total,
        // with the one made after the machine is gone adding none.
        calls.emplace_back(function);
        lastArgs = args;
        if (args[0].asText() == "ON_PAY_FAIL") throw std::runtime_error("script error");
    });
    MsgUtil::dispatchToLua({"LOADBODY_COMPLETE", 2, "hero", 1.5});
    EXPECT_EQ(calls, std::vector<std::string>{"CS2LuaEvent"});
    // The event name travels as the first argument; the script function called is "CS2LuaEvent",
    // not the event itself.
    EXPECT_EQ(lastArgs, (engine::Value::Array{"LOADBODY_COMPLETE", 2, "hero", 1.5}));
    EXPECT_THROW(MsgUtil::dispatchToLua({"ON_PAY_FAIL"}), std::runtime_error);

    MsgUtil::setScriptCall(nullptr);  // machine gone
    MsgUtil::dispatchToLua({"DESTROY_OBJ"});
    EXPECT_EQ(calls.size(), 2u);
}

}  // namespace
