/*
 * Checks how C++ types appear in Lua: members, overloads, inheritance, enums, lazy binding, object
 * lifetime, callbacks and error texts. Each test makes a Hero in C++, passes a handle to a
 * function from the loaded scripts, and compares the returned values or the changes to the object.
 * Handles do not own objects made in C++, so dropping the shared pointer destroys the hero while
 * scripts still hold it. Objects created by scripts belong to the scripts and to native values
 * that refer to them.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/engine/lua/LuaTestTypes.h"

namespace {

using engine::LuaScriptError;
using engine::Value;

class LuaBinderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The counter is static, so a value left by another test would otherwise show up here.
        luatest::Hero::count = 0;
        for (const char* file : {"members", "lazy", "callbacks", "errors"}) fixture.load(file);
    }

    Value handle(const std::shared_ptr<luatest::Hero>& hero) {
        return fixture.registry.handleOf(hero);
    }
    std::vector<Value> call(const std::string& name, std::vector<Value> args = {}) {
        auto results = fixture.state->call(name, args);
        EXPECT_TRUE(results.has_value()) << name;
        // A call without results fails the test under the function's name and yields an empty
        // list, so the comparison that follows still has something to work on.
        return results.value_or(std::vector<Value>{});
    }

    luatest::FixtureState fixture;
};

TEST_F(LuaBinderTest, ReadsStaticAndInstanceMembers) {
    auto hero = std::make_shared<luatest::Hero>("Lena", 30);
    // Set from C++, so the 4 among the results shows that the script reads the live static.
    luatest::Hero::count = 4;
    auto r = call("readMembers", {handle(hero)});
    std::vector<Value> expected = {"Lena", 30, "Lena@30", 4, 60, "Hero(Lena)"};
    EXPECT_EQ(r, expected);
}

TEST_F(LuaBinderTest, ChoosesOverloadsByArgumentTypesAndCount) {
    auto hero = std::make_shared<luatest::Hero>();
    auto r = call("chooseOverloads", {handle(hero)});
    // The text before the colon tells which overload answered, so a wrong choice shows up even
    // where the number is right.
    std::vector<Value> expected = {"int:3", "float:2.5", "text:fire", "pair:3", "made"};
    EXPECT_EQ(r, expected);
}

TEST_F(LuaBinderTest, WritesPropertiesFieldsAndStatics) {
    auto hero = std::make_shared<luatest::Hero>("Oskar", 2);
    call("writeProperties", {handle(hero)});
    // The checks read the C++ object itself, so they hold only if the script wrote through the
    // handle and not to a copy.
    EXPECT_EQ(hero->level(), 7);
    EXPECT_EQ(hero->name, "renamed");
    EXPECT_EQ(hero->hp, 110);
    EXPECT_EQ(luatest::Hero::count, 41);
}

TEST_F(LuaBinderTest, NewInheritanceAndEnums) {
    EXPECT_EQ(call("makeWithNew"), (std::vector<Value>{"nobody", "Tomas", 12, "Tomas@12"}));
    auto hero = std::make_shared<luatest::Hero>();
    EXPECT_EQ(call("inherited", {handle(hero)}), (std::vector<Value>{105, "hero", "unit"}));
    EXPECT_EQ(call("enumValues", {handle(hero)}), (std::vector<Value>{1, 2, "water"}));
    EXPECT_EQ(hero->element, luatest::Element::Water);
}

TEST_F(LuaBinderTest, LazyTypeExistsOnlyAfterRequire) {
    EXPECT_EQ(call("beforeRequire"), std::vector<Value>{true});
    // The registry already knows the type, but the Lua state has not bound it; the script's
    // require does that.
    EXPECT_FALSE(fixture.state->binder().isBound(*fixture.registry.find("Game.Boss")));
    EXPECT_EQ(call("afterRequire"), (std::vector<Value>{true, "Vesna roars", "Vesna", "Vesna@99"}));
    // The same function that returned true before now returns false, so the type stays available
    // after the require.
    EXPECT_EQ(call("beforeRequire"), std::vector<Value>{false});
}

TEST_F(LuaBinderTest, DestroyedObjectsReadAsNull) {
    auto hero = std::make_shared<luatest::Hero>("Ivo", 5);
    luatest::Hero::current = hero;
    call("keepHero", {handle(hero)});
    // Taken while the hero lives, as a baseline for the same call after its destruction.
    EXPECT_EQ(call("readKeptHero"), (std::vector<Value>{false, "Hero(Ivo)", true}));
    // Pushing the same object again gives the same script object.
    auto again = call("fetchHero");
    EXPECT_EQ(call("sameObject", {again[0], handle(hero)}), (std::vector<Value>{true, true}));
    // Drops the last owner. Neither the script's kept handle nor Hero::current keeps the object
    // alive, and both read as null afterwards.
    hero.reset();
    EXPECT_EQ(call("readKeptHero"), (std::vector<Value>{false, "null", false}));
    EXPECT_EQ(call("fetchHero"), std::vector<Value>{Value()});
    try {
        // Reading a destroyed object as null is allowed, but calling a member on it raises an
        // error that names class and member.
        fixture.state->doString("return keptHero:Describe()");
        FAIL() << "a destroyed object has no members to call";
    } catch (const LuaScriptError& e) {
        EXPECT_NE(e.message().find("Game.Hero.Describe: object is destroyed"), std::string::npos)
            << e.message();
    }
}

TEST_F(LuaBinderTest, MembersWorkInsideCoroutines) {
    auto hero = std::make_shared<luatest::Hero>("Lena", 30);
    auto r = call("membersInCoroutine", {handle(hero)});
    std::vector<Value> expected = {"pair:42", "Lena",        8, "Mira@3", "Hero(Lena)",
                                   false,     "Vesna roars", 10};
    EXPECT_EQ(r, expected);
    // The level and the listener were set inside the coroutine; checking them from C++ shows that
    // the work reached the real object.
    EXPECT_EQ(hero->level(), 8);
    ASSERT_EQ(hero->listeners.size(), 1u);
    // The callback is called after the script function has returned, so it must stay usable beyond
    // the call that subscribed it.
    EXPECT_EQ(hero->damage(5), 10);
}

TEST_F(LuaBinderTest, FieldReadOfADestroyedObjectNamesTheScriptLine) {
    auto hero = std::make_shared<luatest::Hero>("Ivo", 5);
    call("keepHero", {handle(hero)});
    // The read works while the hero lives, so the later failure of the same function comes only
    // from the destruction.
    EXPECT_EQ(call("readKeptName"), std::vector<Value>{"Ivo"});
    hero.reset();
    try {
        call("readKeptName");
        FAIL() << "a destroyed object has no fields to read";
    } catch (const LuaScriptError& e) {
        EXPECT_NE(e.message().find("errors.lua:"), std::string::npos) << e.message();
        EXPECT_NE(e.message().find("Game.Hero.name: object is destroyed"), std::string::npos)
            << e.message();
    }
}

TEST_F(LuaBinderTest, ScriptsOwnObjectsTheyCreate) {
    fixture.state->doString("made = Game.Hero.New('Kept', 3)");
    // The global made still refers to the object, so it must survive the collection although C++
    // holds no pointer to it.
    fixture.state->collectGarbage();
    EXPECT_EQ(fixture.state->doString("return made:Describe()"), std::vector<Value>{"Kept@3"});
    auto made = fixture.state->doString("return made")[0];
    fixture.state->doString("made = nil");
    fixture.state->collectGarbage();
    // The native copy of the value shares ownership; once dropped, the object is gone.
    EXPECT_FALSE(made.isNull());
    // The weak reference is taken before the last owner goes, so that it can show afterwards that
    // the object is gone: a value made from an expired reference is null.
    auto weak = made.asObject().weak();
    made = Value();
    EXPECT_TRUE(Value(weak).isNull());
}

TEST_F(LuaBinderTest, CallbackFactoriesWithAndWithoutSelf) {
    auto hero = std::make_shared<luatest::Hero>();
    call("subscribeWithSelf", {handle(hero)});
    call("subscribePlain", {handle(hero)});
    ASSERT_EQ(hero->listeners.size(), 2u);
    // Both callbacks' answers count: 20 and 11 add up to 31 for a damage of 10. The next two
    // checks confirm that each callback saw the 10.
    EXPECT_EQ(hero->damage(10), 20 + 11);
    EXPECT_EQ(call("seenByPanel"), std::vector<Value>{"hp:10"});
    EXPECT_EQ(fixture.state->doString("return plainSeen"), std::vector<Value>{10});
    // A callback made again from the same function and table is the same callback.
    EXPECT_EQ(call("unsubscribeWithSelf", {handle(hero)}), std::vector<Value>{true});
    // Only the matching callback was removed; the plain one is still subscribed.
    EXPECT_EQ(hero->listeners.size(), 1u);
}

TEST_F(LuaBinderTest, BadCallsNameClassAndMember) {
    auto hero = std::make_shared<luatest::Hero>();
    // kind is passed to the script, which picks the mistake to make; message is the part of the
    // error text that must appear.
    struct Case {
        const char* kind;
        const char* message;
    };
    const Case cases[] = {
        {"count", "Game.Hero.Hit: no overload takes (int, int, int)"},
        {"type", "Game.Hero.Hit: no overload takes (bool)"},
        {"property", "Game.Hero.Level: argument 1: expected int, got text"},
        {"readonly", "Game.Hero.Id: is read-only"},
        {"unknown", "Game.Hero.nothing: no such field or property"},
        {"self", "Game.Hero.Describe: needs an object of Game.Hero"},
        {"native", "Game.Hero.Explode: boom"},
    };
    for (const Case& c : cases) {
        try {
            call("badCall", {handle(hero), c.kind});
            // Records a failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.kind << " raised nothing";
        } catch (const LuaScriptError& e) {
            // Searches for a part of the text because the full message also carries the script
            // position, which is checked next.
            EXPECT_NE(e.message().find(c.message), std::string::npos)
                << c.kind << ": " << e.message();
            EXPECT_NE(e.message().find("errors.lua:"), std::string::npos)
                << c.kind << ": " << e.message();
        }
    }
}

TEST_F(LuaBinderTest, NativeExceptionsAreScriptErrorsThatScriptsCanCatch) {
    auto hero = std::make_shared<luatest::Hero>();
    auto r = call("catchNative", {handle(hero)});
    ASSERT_EQ(r.size(), 2u);
    // The script caught the error itself: false comes first and the message second, and no
    // exception reaches C++.
    EXPECT_EQ(r[0], Value(false));
    EXPECT_NE(r[1].asText().find("Game.Hero.Explode: boom"), std::string::npos);
    // Something that only poses as a Hero must be refused with the usual message, first as the
    // self argument and then as a userdata.
    r = call("forgedSelf", {handle(hero)});
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], Value(false));
    EXPECT_NE(r[1].asText().find("needs an object of Game.Hero"), std::string::npos);
    r = call("forgedUserdata", {handle(hero)});
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], Value(false));
    EXPECT_NE(r[1].asText().find("needs an object of Game.Hero"), std::string::npos);
}

}  // namespace
