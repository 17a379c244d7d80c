/*
 * Checks that classes bound for Lua also exist as native types of the interpreter, with at least
 * the same method names. Both tests walk a list of bound names, look each one up in the global
 * registry and in a NativeTypes built on it, and compare the two. The check runs one way: extra
 * native methods pass.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/reflect/TypeRegistry.h"
#include "interp/runtime/NativeMethod.h"
#include "interp/runtime/NativeType.h"
#include "interp/runtime/NativeTypes.h"
#include "script/LuaBinder.h"

// The classes bound for scripts are the interpreter's native types too, with the same members:
// both read the one registry.
TEST(BoundClassesTest, InterpretedCodeSeesTheMembersScriptsSee) {
    const engine::TypeRegistry& registry = engine::TypeRegistry::global();
    NativeTypes types(registry);
    int compared = 0;
    for (std::string_view name : LuaBinder::ClientClasses()) {
        const engine::TypeInfo* info = registry.find(name);
        // Names that the registry lacks or that are not classes are skipped, not failed.
        if (!info || info->kind() != engine::TypeKind::Class) continue;
        const NativeType* native = types.find(std::string(name));
        ASSERT_NE(native, nullptr) << name;
        EXPECT_EQ(native->info(), info) << name;
        // A set of names folds overloads together, so signatures are not compared.
        std::set<std::string> methods;
        for (const auto& m : native->methods()) methods.insert(m->name());
        for (const engine::MethodInfo& m : info->methods())
            EXPECT_TRUE(methods.count(m.name)) << name << "." << m.name;
        ++compared;
    }
    // Without this floor the test would pass if every name were skipped.
    EXPECT_GE(compared, 30);
}

// The same holds for the engine's classes and its lazily loaded ones: the physics queries,
// colliders, animation player and system values that hot-fix code calls.
TEST(BoundClassesTest, InterpretedCodeSeesTheEngineClassesScriptsSee) {
    const engine::TypeRegistry& registry = engine::TypeRegistry::global();
    NativeTypes types(registry);
    std::vector<std::string_view> names(LuaBinder::EngineClasses().begin(),
                                        LuaBinder::EngineClasses().end());
    for (const LuaBinder::Lazy& lazy : LuaBinder::LazyTypes()) names.push_back(lazy.type);
    int compared = 0;
    for (std::string_view name : names) {
        const engine::TypeInfo* info = registry.find(name);
        // The last condition also skips a type found under a name other than its own qualified
        // one.
        if (!info || info->kind() != engine::TypeKind::Class || info->qualifiedName() != name)
            continue;
        const NativeType* native = types.find(std::string(name));
        ASSERT_NE(native, nullptr) << name;
        std::set<std::string> methods;
        for (const auto& m : native->methods()) methods.insert(m->name());
        for (const engine::MethodInfo& m : info->methods())
            EXPECT_TRUE(methods.count(m.name)) << name << "." << m.name;
        ++compared;
    }
    EXPECT_GE(compared, 40);
    // Checked by name, because the loop would silently skip this class if the registry did not
    // know it.
    const NativeType* physics = types.find("engine.Physics");
    ASSERT_NE(physics, nullptr);
    std::set<std::string> physicsMethods;
    for (const auto& m : physics->methods()) physicsMethods.insert(m->name());
    EXPECT_TRUE(physicsMethods.count("Raycast"));
}
