/*
 * Checks how parameter and local types read from module metadata become a list of environment
 * types. The references under test are taken from real calls in the fixture module, so the generic
 * placeholders !0 and !!0 have to be replaced by the arguments of the declaring type or of the
 * call.
 */
#include <gtest/gtest.h>

#include "interp/metadata/IlGenericInstanceMethod.h"
#include "interp/metadata/IlMethodBody.h"
#include "interp/metadata/IlTypeRef.h"
#include "interp/runtime/HostException.h"
#include "interp/runtime/MethodParamList.h"
#include "tests/interp/IlFixture.h"
#include "tests/interp/NativeTestEnvironment.h"

namespace {

// The method that a method of the fixture calls by name.
const IlMethodRef& calledBy(const std::string& type, const std::string& caller,
                            const std::string& callee) {
    for (const IlMethodDef* method : ilfixture::type(ilfixture::hotFix(), type).methods()) {
        // Overloads without a matching call are passed over, as are methods without a body, which
        // have no instructions to search.
        if (method->name() != caller || !method->body()) continue;
        for (const IlInstruction& instruction : method->body()->instructions())
            if (const IlMethodRef* const* ref = instruction.operandAs<const IlMethodRef*>())
                if ((*ref)->name() == callee) return **ref;
    }
    throw std::runtime_error("no call of " + callee + " in " + caller);
}

class MethodParamListTest : public ::testing::Test {
  protected:
    // Declared before env, which is built from it.
    engine::TypeRegistry registry;
    NativeTestEnvironment env{registry};
};

TEST_F(MethodParamListTest, GenericParametersTakeTheInstanceArguments) {
    ICLRType* int32 = env.GetType("System.Int32");
    // Generic<int>(4): the method's own parameter "!!0".
    const IlMethodRef& generic = calledBy("Samples.Code", "CallGeneric", "Generic");
    // The static_casts below are valid for this kind alone, so any other kind must stop the test
    // here.
    ASSERT_EQ(generic.kind(), IlMethodRef::Kind::GenericInstance);
    MethodParamList params = MethodParamList::fromMethodRef(env, generic);
    ASSERT_EQ(params.Count(), 1u);
    EXPECT_EQ(params[0], int32);
    MethodParamList typeArguments = MethodParamList::fromGenericInstance(
        env, static_cast<const IlGenericInstanceMethod&>(generic));
    EXPECT_EQ(typeArguments[0], int32);
    // The element method still has the open parameter !!0; typeArguments holds int at index 0, so
    // !!0 becomes System.Int32.
    EXPECT_EQ(
        MethodParamList::GetTType(
            env,
            static_cast<const IlGenericInstanceMethod&>(generic).elementMethod()->parameters()[0],
            typeArguments),
        int32);

    // List<int>.Add(!0): the declaring type's parameter.
    const IlMethodRef& add = calledBy("HotFix.MyClass", "getReplaceNetActionList", "Add");
    MethodParamList addParams = MethodParamList::fromMethodRef(env, add);
    ASSERT_EQ(addParams.Count(), 1u);
    EXPECT_EQ(addParams[0], int32);
    // The text form closes an entry with a semicolon, even the last one.
    EXPECT_EQ(addParams.ToString(), "System.Int32;");
}

TEST_F(MethodParamListTest, LocalsOfUnknownTypesAreAbsent) {
    const IlMethodDef* unlisted = nullptr;
    for (const IlMethodDef* m : ilfixture::type(ilfixture::hotFix(), "Samples.Code").methods())
        if (m->name() == "Unlisted") unlisted = m;
    ASSERT_TRUE(unlisted && unlisted->body());
    // A memory stream is a class the interpreter's core library does not describe.
    MethodParamList locals = MethodParamList::fromLocals(env, unlisted->body()->variables());
    // An unknown type leaves a null in its place and isn't dropped, so list indexes keep matching
    // the local variable numbers.
    ASSERT_EQ(locals.Count(), unlisted->body()->variables().size());
    EXPECT_EQ(locals[0], nullptr);
    EXPECT_EQ(locals.ToArraySystem()[0], nullptr);
}

}  // namespace
