/*
 * Exercises native generic types and methods through the wrappers the interpreter uses. A type
 * name with bracketed arguments is resolved to a shared instance, InitObj makes the object, and
 * the call helper looks up a method by its parameter types and invokes it. Values go in and out as
 * HostObject, so the tests also fix how stack boxes and plain numbers are converted to the item
 * type.
 */
#include <gtest/gtest.h>

#include "interp/runtime/HostArray.h"
#include "interp/runtime/HostException.h"
#include "interp/runtime/IMethod.h"
#include "interp/runtime/MethodParamList.h"
#include "interp/runtime/MySlotVar.h"
#include "interp/runtime/RefObj.h"
#include "interp/runtime/ValueOnStack.h"
#include "tests/interp/NativeTestEnvironment.h"

namespace {

constexpr const char* listOfInt = "System.Collections.Generic.List`1[[System.Int32, mscorlib]]";
constexpr const char* textToInt =
    "System.Collections.Generic.Dictionary`2[[System.String, mscorlib],[System.Int32, mscorlib]]";

class NativeGenericsTest : public ::testing::Test {
  protected:
    ICLRType* type(const std::string& name) { return env.GetType(name); }
    HostObject call(ICLRType* on, const HostObject& self, const std::string& name,
                    std::vector<ICLRType*> params, std::vector<HostObject> args) {
        auto m = on->GetMethod(name, MethodParamList::Make(std::move(params)));
        return m->Invoke(nullptr, self, args, false);
    }

    engine::TypeRegistry registry;
    NativeTestEnvironment env{registry};
};

TEST_F(NativeGenericsTest, InstancesAreNamedAndSharedPerArgumentList) {
    const NativeType* list = env.nativeTypes().find(listOfInt);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->fullName(), listOfInt);
    EXPECT_EQ(list->name(), "List`1");
    // Equal names must give the same object, because types are compared by address.
    EXPECT_EQ(list, env.nativeTypes().find(listOfInt));
    EXPECT_EQ(list->genericArguments(),
              std::vector<const NativeType*>{env.nativeTypes().number(NumberType::INT32)});
    // One unknown argument makes the whole name unknown and gives null, while a wrong number of
    // arguments, below, is an error.
    EXPECT_EQ(env.nativeTypes().find("System.Collections.Generic.List`1[[No.Such, mscorlib]]"),
              nullptr);
    EXPECT_THROW(env.nativeTypes().instantiate(
                     *env.nativeTypes().find("System.Collections.Generic.List`1"), {}),
                 HostException);
}

TEST_F(NativeGenericsTest, ListsConvertTheirItemsAndCheckIndexes) {
    ICLRType* list = type(listOfInt);
    ICLRType* int32 = type("System.Int32");
    HostObject items = list->InitObj();
    // A 64-bit stack box goes into a list of 32-bit integers; the value read back at index 0 must
    // be a plain int32 7.
    auto box = ValueOnStack::MakeVBox(NumberType::INT64);
    box->v64 = 7;
    call(list, items, "Add", {int32}, {box});
    call(list, items, "Add", {int32}, {int32_t{9}});
    EXPECT_EQ(call(list, items, "get_Count", {}, {}).data(), HostObject(int32_t{2}).data());
    EXPECT_EQ(call(list, items, "get_Item", {int32}, {int32_t{0}}).data(),
              HostObject(int32_t{7}).data());
    EXPECT_TRUE(list->IsInst(items));
    EXPECT_FALSE(type(textToInt)->IsInst(items));
    try {
        // With two items the last index is 1, so 2 is the first one out of range.
        call(list, items, "get_Item", {int32}, {int32_t{2}});
        FAIL();
    } catch (const HostException& e) {
        EXPECT_TRUE(e.isA(HostErrorKind::Argument));
    }
    EXPECT_THROW(call(list, items, "Add", {int32}, {HostObject::text("x")}), HostException);
}

TEST_F(NativeGenericsTest, DictionariesFindTextKeysByValueAndWriteBackTryGetValue) {
    ICLRType* map = type(textToInt);
    ICLRType* text = type("System.String");
    ICLRType* int32 = type("System.Int32");
    HostObject entries = map->InitObj();
    call(map, entries, "Add", {text, int32}, {HostObject::text("hp"), int32_t{30}});
    // The second "hp" is a separate text object, yet it counts as a duplicate key; the 30 stored
    // first must survive the refused Add.
    EXPECT_THROW(call(map, entries, "Add", {text, int32}, {HostObject::text("hp"), int32_t{1}}),
                 HostException);
    EXPECT_EQ(call(map, entries, "get_Item", {text}, {HostObject::text("hp")}).data(),
              HostObject(int32_t{30}).data());

    auto slots = std::make_shared<MySlotVar>();
    auto box = ValueOnStack::MakeVBox(NumberType::INT32);
    slots->Add(box);
    // The out parameter is a reference to slot 0, so the 30 arrives in box->v32 while the call
    // itself returns true.
    HostObject found = call(map, entries, "TryGetValue", {text, type("System.Int32&")},
                            {HostObject::text("hp"), std::make_shared<RefObj>(slots, 0)});
    EXPECT_EQ(found.data(), HostObject(true).data());
    EXPECT_EQ(box->v32, 30);
    try {
        call(map, entries, "get_Item", {text}, {HostObject::text("mp")});
        FAIL();
    } catch (const HostException& e) {
        EXPECT_EQ(e.kind(), HostErrorKind::KeyNotFound);
        EXPECT_STREQ(e.typeName(), "System.Collections.Generic.KeyNotFoundException");
    }
    EXPECT_THROW(call(map, entries, "ContainsKey", {text}, {nullptr}), HostException);
}

TEST_F(NativeGenericsTest, GenericMethodsAreInstantiatedByTheirCounts) {
    ICLRType* array = type("System.Array");
    // Type arguments come first and parameter types second, so this asks for Empty with String as
    // its one type argument and no parameters.
    auto empty = array->GetMethodT("Empty", MethodParamList::Make({type("System.String")}),
                                   MethodParamList::constEmpty());
    HostObject made = empty->Invoke(nullptr, nullptr, {}, false);
    auto* result = made.get<std::shared_ptr<HostArray>>();
    ASSERT_TRUE(result);
    EXPECT_EQ((*result)->size(), 0u);
    EXPECT_EQ(&(*result)->elementType(), &env.nativeTypes().string());
    EXPECT_EQ(empty->ReturnType(), type("System.String[]"));
    EXPECT_THROW(
        array->GetMethodT("Empty", MethodParamList::constEmpty(), MethodParamList::constEmpty()),
        HostException);
}

}  // namespace
