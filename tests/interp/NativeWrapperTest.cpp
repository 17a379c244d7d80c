/*
 * Tests the wrappers that let interpreted code use native types, members and values. The fixture
 * describes Mode and Probe to a registry, builds an environment over it and then calls Probe's
 * methods with arguments as the interpreter would hand them over, such as numbers of another width
 * or sign. Parameter types choose the overload, and the argument is converted afterwards. Later
 * tests cover references to slots, concatenation, failure logging, boxing to native types and
 * parameter lists.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "interp/runtime/Field_Common_System.h"
#include "interp/runtime/HostArray.h"
#include "interp/runtime/HostException.h"
#include "interp/runtime/MethodParamList.h"
#include "interp/runtime/Method_Common_System.h"
#include "interp/runtime/MySlotVar.h"
#include "interp/runtime/NativeMethod.h"
#include "interp/runtime/RefObj.h"
#include "interp/runtime/StackFrame.h"
#include "interp/runtime/ThreadContext.h"
#include "interp/runtime/ValueOnStack.h"
#include "tests/interp/NativeTestEnvironment.h"

namespace {

// Fast is left out of the registration below, so 2 is a valid value without a registered name.
enum class Mode { Off = 0, On = 1, Fast = 2 };

struct Probe {
    int level = 0;
    Probe() = default;
    explicit Probe(uint8_t l) : level(l) {}
    static int64_t unsigned32(uint32_t v) { return v; }
    static int64_t signed64(int64_t v) { return v; }
    static int modeOf(Mode m) { return static_cast<int>(m) * 10; }
    static int byteOf(uint8_t v) { return v; }
    static int fail(int) { throw std::runtime_error("boom"); }
};

class NativeWrapperTest : public ::testing::Test {
  protected:
    NativeWrapperTest() {
        registry.defineEnum<Mode>("Mode", "Test").value("Off", Mode::Off).value("On", Mode::On);
        registry.define<Probe>("Probe", "Test")
            .constructor<>()
            .constructor<uint8_t>()
            .field("level", &Probe::level)
            .method("Unsigned32", &Probe::unsigned32)
            .method("Signed64", &Probe::signed64)
            .method("ModeOf", &Probe::modeOf)
            .method("ByteOf", &Probe::byteOf)
            .method("Fail", &Probe::fail);
        env = std::make_unique<NativeTestEnvironment>(registry);
        probe = env->GetType("Test.Probe");
    }

    ICLRType* type(const std::string& name) { return env->GetType(name); }
    std::shared_ptr<IMethod> method(ICLRType* on, const std::string& name,
                                    std::vector<ICLRType*> params) {
        return on->GetMethod(name, MethodParamList::Make(std::move(params)));
    }
    HostObject call(const std::string& name, ICLRType* param, HostObject arg) {
        // A null receiver will do, since the Probe methods called this way are static.
        HostObject args[] = {std::move(arg)};
        return method(probe, name, {param})->Invoke(nullptr, nullptr, args, false);
    }

    engine::TypeRegistry registry;
    std::unique_ptr<NativeTestEnvironment> env;
    ICLRType* probe;
};

TEST_F(NativeWrapperTest, TypesCarryNamesBasesAndMembers) {
    EXPECT_EQ(probe->FullName(), "Test.Probe");
    // No assembly was given when Probe was registered, so it belongs to "Client".
    EXPECT_EQ(probe->FullNameWithAssembly(), "Test.Probe, Client");
    EXPECT_EQ(type("System.Int32")->FullNameWithAssembly(), "System.Int32, mscorlib");
    EXPECT_EQ(type("System.Int32[]")->Name(), "Int32[]");
    EXPECT_TRUE(type("Test.Mode")->IsEnum());
    EXPECT_EQ(type("Test.Mode")->TypeForSystem()->base()->fullName(), "System.Enum");
    EXPECT_EQ(type("System.OverflowException")->TypeForSystem()->base()->fullName(),
              "System.ArithmeticException");
    EXPECT_EQ(type("Nope.Missing"), nullptr);
    EXPECT_EQ(probe->GetFieldNames(), std::vector<std::string>{"level"});
    EXPECT_EQ(probe->GetMethods("ToString").size(), 1u);  // inherited from System.Object
    EXPECT_TRUE(probe->IsInst(probe->InitObj()));
    EXPECT_FALSE(probe->IsInst(HostObject::text("x")));
    // An enumeration starts as a typed zero, a HostEnum carrying its native type, and not as a
    // bare number.
    EXPECT_EQ(type("Test.Mode")->InitObj().data(),
              HostObject(HostEnum{type("Test.Mode")->TypeForSystem(), 0}).data());
    EXPECT_THROW(probe->GetNestType(env.get(), "X"), HostException);
    EXPECT_THROW(probe->GetField("missing"), HostException);
}

TEST_F(NativeWrapperTest, MissingMethodsFailWithTheFixedText) {
    try {
        method(probe, "Nothing", {});
        FAIL();
    } catch (const HostException& e) {
        EXPECT_STREQ(e.what(), "not allow null method.");
    }
}

TEST_F(NativeWrapperTest, SignednessAndEnumerationArgumentsAreFixed) {
    // The bits are kept and read without a sign: int32 -1 is 0xFFFFFFFF, which is 4294967295. The
    // next check goes the other way, from the largest uint64 to -1.
    EXPECT_EQ(call("Unsigned32", type("System.UInt32"), int32_t{-1}).data(),
              HostObject(int64_t{4294967295}).data());
    EXPECT_EQ(call("Signed64", type("System.Int64"), uint64_t{UINT64_MAX}).data(),
              HostObject(int64_t{-1}).data());
    // The bare number 2 becomes a Mode although that value has no registered name, and modeOf
    // returns 2 * 10 = 20.
    EXPECT_EQ(call("ModeOf", type("Test.Mode"), int32_t{2}).data(), HostObject(20).data());
    try {
        call("ByteOf", type("System.Byte"), int32_t{300});
        FAIL();
    } catch (const HostException& e) {
        EXPECT_EQ(e.kind(), HostErrorKind::Argument);  // methods get no byte conversion
    }
}

TEST_F(NativeWrapperTest, ByteConstructorArgumentsAreRangeChecked) {
    auto constructor = method(probe, ".ctor", {type("System.Byte")});
    HostObject fits[] = {int32_t{200}};
    HostObject made = constructor->Invoke(nullptr, nullptr, fits, false);
    EXPECT_EQ(probe->GetField("level")->Get(made).data(), HostObject(200).data());
    // 300 lies outside a byte's 0 to 255 and must be reported as an overflow, where the method
    // ByteOf above reports an argument error; a silent cut would have left 300 - 256 = 44.
    HostObject tooBig[] = {int32_t{300}};
    try {
        constructor->Invoke(nullptr, nullptr, tooBig, false);
        FAIL();
    } catch (const HostException& e) {
        EXPECT_EQ(e.kind(), HostErrorKind::Overflow);
    }
}

TEST_F(NativeWrapperTest, ByReferenceSlotsAreWrittenBack) {
    ICLRType* int32 = type("System.Int32");
    auto tryParse = method(int32, "TryParse", {type("System.String"), type("System.Int32&")});
    auto slots = std::make_shared<MySlotVar>();
    // Slot 0 holds a 64-bit box although TryParse writes a 32-bit integer, and slot 1 holds a null
    // object. Together they cover both ways of writing back: into an existing box, or by replacing
    // the slot's content.
    auto box = ValueOnStack::MakeVBox(NumberType::INT64);
    slots->Add(box);
    slots->AddObject(nullptr);
    HostObject intoBox[] = {HostObject::text("42"), std::make_shared<RefObj>(slots, 0)};
    EXPECT_EQ(tryParse->Invoke(nullptr, nullptr, intoBox, false).data(), HostObject(true).data());
    // The box must stay the same object with its 64-bit type, because other holders of it would
    // miss a replacement.
    EXPECT_EQ((*slots)[0].box(), box.get());
    EXPECT_EQ(box->v64, 42);
    EXPECT_EQ(box->typeStack, NumberOnStack::Int64);
    HostObject intoObject[] = {HostObject::text("-7"), std::make_shared<RefObj>(slots, 1)};
    tryParse->Invoke(nullptr, nullptr, intoObject, false);
    // With no box to fill, the slot takes the parsed value in the parameter's own type, int32.
    EXPECT_EQ((*slots)[1].data(), HostObject(int32_t{-7}).data());
}

TEST_F(NativeWrapperTest, ConcatenationUsesTheInterpreterRule) {
    ICLRType* text = type("System.String");
    ICLRType* object = type("System.Object");
    auto two = method(text, "Concat", {object, object});
    HostObject withNull[] = {HostObject::text("a"), nullptr};
    EXPECT_EQ(*two->Invoke(nullptr, nullptr, withNull, false).textValue(), "anull");
    // The plain reflected call keeps the library's rule: null adds nothing.
    EXPECT_EQ(*two->Invoke(nullptr, nullptr, withNull).textValue(), "a");

    auto one = method(text, "Concat", {object});
    // A lone null also turns into the word "null" and does not give an empty text.
    HostObject single[] = {nullptr};
    EXPECT_EQ(*one->Invoke(nullptr, nullptr, single, false).textValue(), "null");
    // An array passed as the single object is joined item by item, so "x" and "y" give "xy" and
    // not the array's type name.
    auto parts = std::make_shared<HostArray>(*text->TypeForSystem(), 2);
    parts->set(0, HostObject::text("x"));
    parts->set(1, HostObject::text("y"));
    HostObject joined[] = {parts};
    EXPECT_EQ(*one->Invoke(nullptr, nullptr, joined, false).textValue(), "xy");
    HostObject mixed[] = {HostObject(1.5), HostObject(true), HostObject(char16_t{'c'})};
    EXPECT_EQ(*method(text, "Concat", {object, object, object})
                   ->Invoke(nullptr, nullptr, mixed, false)
                   .textValue(),
              "1.5Truec");
}

TEST_F(NativeWrapperTest, GuardedCallsLogAndRethrow) {
    auto fail = method(probe, "Fail", {type("System.Int32")});
    HostObject args[] = {int32_t{1}};
    // Has to run before a ThreadContext is declared below: with none on this thread the guard
    // can't dump, so it raises its own message and keeps "boom" as the inner error.
    try {
        fail->Invoke(nullptr, nullptr, args, false, true);
        FAIL();
    } catch (const HostException& e) {
        EXPECT_STREQ(e.what(), "当前线程没有创建ThreadContext,无法Dump");
        ASSERT_TRUE(e.inner());
        EXPECT_STREQ(e.inner()->what(), "boom");
    }
    // With a context, given or the thread's own, the failure is logged with the member's name
    // and raised unchanged.
    ThreadContext context(*env);
    // The context argument is null, so the guard finds the one declared above through the thread.
    EXPECT_THROW(fail->Invoke(nullptr, nullptr, args, false, true), std::runtime_error);
    EXPECT_EQ(env->errors, std::vector<std::string>{"Error InSystemCall:Test.Probe::Fail"});
    try {
        fail->Invoke(&context, nullptr, args, false, true);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "boom");
    }
    // One line from each of the two calls with a context; the first call, without one, logged
    // nothing.
    EXPECT_EQ(env->errors, std::vector<std::string>(2, "Error InSystemCall:Test.Probe::Fail"));
}

// box of a number to a native enumeration makes that enumeration's value; to another number
// type the value in that type; a value that is no 32-bit integer is no enumeration value.
TEST_F(NativeWrapperTest, BoxingToNativeTypes) {
    ICLRType* mode = type("Test.Mode");
    StackFrame frame("Bare", true);
    // Ldc_I4 puts a stack number on the calculation stack, whereas PushObject further down puts a
    // host object there; Box has to accept both.
    frame.Ldc_I4(1);
    frame.Box(mode);
    EXPECT_EQ(frame.stackCalc.Pop().data(), HostObject(HostEnum{mode->TypeForSystem(), 1}).data());
    frame.stackCalc.PushObject(int32_t(0));
    frame.Box(mode);
    EXPECT_EQ(frame.stackCalc.Pop().data(), HostObject(HostEnum{mode->TypeForSystem(), 0}).data());
    frame.Ldc_I4(2);
    frame.Box(type("System.Int64"));
    EXPECT_EQ(frame.stackCalc.Pop().data(), HostObject(int64_t(2)).data());
    // The value 1 would fit Mode, but its 64-bit type decides and the cast is refused.
    frame.stackCalc.PushObject(int64_t(1));
    try {
        frame.Box(mode);
        FAIL();
    } catch (const HostException& e) {
        EXPECT_EQ(e.kind(), HostErrorKind::InvalidCast);
    }
}

TEST_F(NativeWrapperTest, ParameterListsOfNativeMethods) {
    auto m = method(probe, "ModeOf", {type("Test.Mode")});
    EXPECT_EQ(m->ParamList().Count(), 1u);
    EXPECT_EQ(m->ParamList()[0], type("Test.Mode"));
    EXPECT_EQ(m->ReturnType(), type("System.Int32"));
    // Comparing addresses shows that repeated calls return the same array and don't build a new
    // one.
    EXPECT_EQ(&m->ParamList().ToArraySystem(), &m->ParamList().ToArraySystem());
    EXPECT_EQ(&MethodParamList::constEmpty(), &MethodParamList::constEmpty());
    const MethodParamList& one = MethodParamList::const_OneParam_Int(*env);
    EXPECT_EQ(&one, &MethodParamList::const_OneParam_Int(*env));
    EXPECT_EQ(one[0], type("System.Int32"));
    // A second environment gets its own integer type, not a wrapper of the first.
    NativeTestEnvironment other(registry);
    EXPECT_EQ(MethodParamList::const_OneParam_Int(other)[0], other.GetType("System.Int32"));
    // The list has one entry, so index 1 is the first past its end and must raise a HostException.
    EXPECT_THROW(m->ParamList()[1], HostException);
    auto field = probe->GetField("level");
    EXPECT_EQ(field->FieldType(), type("System.Int32"));
    EXPECT_EQ(field->DeclaringType(), probe);
}

}  // namespace
