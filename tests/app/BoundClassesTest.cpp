/*
 * Checks that the classes listed for scripts are present in the type registry, and that a script
 * can look one up by name.
 */
#include <gtest/gtest.h>

#include "engine/lua/LuaState.h"
#include "engine/reflect/TypeRegistry.h"
#include "script/LuaBinder.h"

// Linked as the client is, every class of the client's own list is there to bind.
TEST(BoundClassesTest, EveryClientClassOfTheListIsRegistered) {
    const engine::TypeRegistry& registry = engine::TypeRegistry::global();
    for (std::string_view name : LuaBinder::ClientClasses()) {
        const engine::TypeInfo* type = registry.find(name);
        // Stops the test here, as the next lines dereference the pointer.
        ASSERT_NE(type, nullptr) << name;
        EXPECT_EQ(type->qualifiedName(), name);
        EXPECT_EQ(type->kind(), engine::TypeKind::Class) << name;
    }
}

TEST(BoundClassesTest, ScriptsLookComponentClassesUpByName) {
    engine::LuaState state;
    LuaBinder::Bind(state.binder());
    // One chunk returns both lookups, so the unknown name has to give null without ending the
    // script with an error.
    auto found = state.doString(
        "return ReflectionUtil.GetTypeByMainAssembly('ViewTree'), "
        "ReflectionUtil.GetTypeByMainAssembly('NoSuchPanel')");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].asText(), "ViewTree");
    EXPECT_TRUE(found[1].isNull());
}
