#include <gtest/gtest.h>

#include <cmath>

#include "interp/runtime/HostArray.h"
#include "interp/runtime/HostException.h"
#include "interp/runtime/IMethod.h"
#include "interp/runtime/MethodParamList.h"
#include "tests/interp/NativeTestEnvironment.h"

namespace {

enum class Tint { Red = 1, Blue = 4 };

class HostObjectTest : public ::testing::Test {
  protected:
    HostObjectTest() { registry.defineEnum<Tint>("Tint", "Test").value("Red", Tint::Red); }

    engine::TypeRegistry registry;
    NativeTestEnvironment env{registry};
};

TEST_F(HostObjectTest, TextFormsFollowTheCoreLibrary) {
    const NativeTypes& types = env.nativeTypes();
    const NativeType& tint = *types.find("Test.Tint");
    struct Case {
        HostObject value;
        const char* text;
    } cases[] = {
        {true, "True"},
        {char16_t{0x4E2D}, "\xE4\xB8\xAD"},
        {int8_t{-5}, "-5"},
        {uint64_t{18446744073709551615u}, "18446744073709551615"},
        {0.1f, "0.1"},
        {1e20, "1E+20"},
        {-INFINITY, "-Infinity"},
        {NAN, "NaN"},
        {tint.enumValue(1), "Red"},
        {tint.enumValue(4), "4"},
        {std::make_shared<HostArray>(types.string(), 0), "System.String[]"},
        {nullptr, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value.toText(), c.text) << c.text;
}

TEST_F(HostObjectTest, ExceptionsFormAHierarchyWithMessages) {
    ICLRType* overflow = env.GetType("System.OverflowException");
    HostObject args[] = {HostObject::text("too big")};
    HostObject error =
        overflow->GetMethod(".ctor", MethodParamList::Make({env.GetType("System.String")}))
            ->Invoke(nullptr, nullptr, args, false);
    for (const char* base : {"System.OverflowException", "System.ArithmeticException",
                             "System.SystemException", "System.Exception", "System.Object"})
        EXPECT_TRUE(env.GetType(base)->IsInst(error)) << base;
    EXPECT_FALSE(env.GetType("System.FormatException")->IsInst(error));
    auto message = overflow->GetMethod("get_Message", MethodParamList::constEmpty());
    EXPECT_EQ(*message->Invoke(nullptr, error, {}, false).textValue(), "too big");
    EXPECT_EQ(error.toText(), "System.OverflowException: too big");

    HostException raised(HostErrorKind::Overflow, "x");
    EXPECT_TRUE(raised.isA(HostErrorKind::Arithmetic));
    EXPECT_FALSE(raised.isA(HostErrorKind::Argument));
    EXPECT_EQ(HostException::from(std::runtime_error("plain"))->kind(), HostErrorKind::Exception);
}

TEST_F(HostObjectTest, ArraysStoreByTheirElementType) {
    const NativeTypes& types = env.nativeTypes();
    HostArray tints(*types.find("Test.Tint"), 2);
    EXPECT_EQ(tints.get(0).toText(), "0");
    tints.set(1, int32_t{1});
    EXPECT_EQ(tints.get(1).toText(), "Red");
    HostArray objects(types.object(), 1);
    objects.set(0, HostObject::text("any"));
    EXPECT_EQ(*objects.get(0).textValue(), "any");
    EXPECT_THROW(objects.get(1), HostException);
    EXPECT_TRUE(types.find("System.Object[]")->isAssignableFrom(*types.find("System.String[]")));
    EXPECT_FALSE(types.find("System.Object[]")->isAssignableFrom(*types.find("System.Int32[]")));
}

}  // namespace
