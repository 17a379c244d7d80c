#include <gtest/gtest.h>

#include <set>
#include <string>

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
        if (!info || info->kind() != engine::TypeKind::Class) continue;
        const NativeType* native = types.find(std::string(name));
        ASSERT_NE(native, nullptr) << name;
        EXPECT_EQ(native->info(), info) << name;
        std::set<std::string> methods;
        for (const auto& m : native->methods()) methods.insert(m->name());
        for (const engine::MethodInfo& m : info->methods())
            EXPECT_TRUE(methods.count(m.name)) << name << "." << m.name;
        ++compared;
    }
    EXPECT_GE(compared, 30);
}
