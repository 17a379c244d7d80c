/*
 * Checks the values that interpreted code exchanges with the host: how a HostObject becomes text,
 * how exception objects report their type and message, and how a HostArray stores, converts and
 * reorders elements and crosses to engine values. The fixture fills a type registry and wraps it
 * in an environment, from which the tests take their types. The array tests write through one
 * method and read back through others. Where the stored type matters they compare the index of the
 * held alternative as well as the text, since a 7 of the wrong width would print the same.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "interp/runtime/HostArray.h"
#include "interp/runtime/HostException.h"
#include "interp/runtime/IMethod.h"
#include "interp/runtime/MethodParamList.h"
#include "tests/interp/NativeTestEnvironment.h"

namespace {

// Blue stays out of the registration in the fixture, so 4 is a value of the enum without a known
// name: it prints as "4", while 1 prints as "Red".
enum class Tint { Red = 1, Blue = 4 };

class HostObjectTest : public ::testing::Test {
  protected:
    // The body runs after both members are built, so the enum enters the registry when env already
    // exists, and the types of env must still find it.
    HostObjectTest() { registry.defineEnum<Tint>("Tint", "Test").value("Red", Tint::Red); }

    // Declared before env because members are built in declaration order and env takes the
    // registry in its constructor.
    engine::TypeRegistry registry;
    NativeTestEnvironment env{registry};
};

TEST_F(HostObjectTest, TextFormsFollowTheCoreLibrary) {
    const NativeTypes& types = env.nativeTypes();
    const NativeType& tint = *types.find("Test.Tint");
    // The C++ type of each initialiser picks the rule for its text: 0.1f must give "0.1" by single
    // precision, and the one UTF-16 unit 0x4E2D becomes the three UTF-8 bytes E4 B8 AD. Null gives
    // an empty text.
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
    // The constructor is invoked with no target, and the new exception object comes back as the
    // result of Invoke.
    HostObject error =
        overflow->GetMethod(".ctor", MethodParamList::Make({env.GetType("System.String")}))
            ->Invoke(nullptr, nullptr, args, false);
    for (const char* base : {"System.OverflowException", "System.ArithmeticException",
                             "System.SystemException", "System.Exception", "System.Object"})
        EXPECT_TRUE(env.GetType(base)->IsInst(error)) << base;
    // FormatException also derives from SystemException, so a test that only looked for a shared
    // base would wrongly accept it.
    EXPECT_FALSE(env.GetType("System.FormatException")->IsInst(error));
    auto message = overflow->GetMethod("get_Message", MethodParamList::constEmpty());
    EXPECT_EQ(*message->Invoke(nullptr, error, {}, false).textValue(), "too big");
    EXPECT_EQ(error.toText(), "System.OverflowException: too big");

    // The native exception follows the same hierarchy by kind: an Overflow is also an Arithmetic.
    // A plain C++ exception passed to from() gets the general kind Exception.
    HostException raised(HostErrorKind::Overflow, "x");
    EXPECT_TRUE(raised.isA(HostErrorKind::Arithmetic));
    EXPECT_FALSE(raised.isA(HostErrorKind::Argument));
    EXPECT_EQ(HostException::from(std::runtime_error("plain"))->kind(), HostErrorKind::Exception);
}

TEST_F(HostObjectTest, ArraysStoreByTheirElementType) {
    const NativeTypes& types = env.nativeTypes();
    HostArray tints(*types.find("Test.Tint"), 2);
    // A fresh element holds 0, which has no name in Tint. After an int32 1 is stored, the read
    // gives an enum value, hence "Red".
    EXPECT_EQ(tints.get(0).toText(), "0");
    tints.set(1, int32_t{1});
    EXPECT_EQ(tints.get(1).toText(), "Red");
    HostArray objects(types.object(), 1);
    objects.set(0, HostObject::text("any"));
    EXPECT_EQ(*objects.get(0).textValue(), "any");
    EXPECT_THROW(objects.get(1), HostException);
    // Array covariance holds for reference elements only: a String[] passes as an Object[], an
    // Int32[] does not.
    EXPECT_TRUE(types.find("System.Object[]")->isAssignableFrom(*types.find("System.String[]")));
    EXPECT_FALSE(types.find("System.Object[]")->isAssignableFrom(*types.find("System.Int32[]")));
}

// An index failure as interpreted code sees it; empty where nothing failed.
std::string indexFailure(const std::function<void()>& use) {
    try {
        use();
    } catch (const HostException& e) {
        // Another kind of failure comes back with a prefix, so a comparison with the expected text
        // fails and shows what was raised instead.
        return e.kind() == HostErrorKind::IndexOutOfRange ? e.message() : "other: " + e.message();
    }
    return "";
}

TEST_F(HostObjectTest, NumberArraysHandOutValuesOfTheirElementType) {
    // Each stored value has another number type than its element, so every row passes through a
    // conversion. Integers wrap to the width of the element: 200 - 256 = -56 for SBYTE, 300 - 256
    // = 44 for BYTE, 40000 - 65536 = -25536 for INT16. The double -2.75 is cut towards zero to -2.
    struct Row {
        NumberType type;
        HostObject stored;
        const char* text;
    };
    const Row rows[] = {
        {NumberType::BOOL, int32_t{2}, "True"},
        {NumberType::CHAR, int32_t{65}, "A"},
        {NumberType::SBYTE, int32_t{200}, "-56"},
        {NumberType::BYTE, int32_t{300}, "44"},
        {NumberType::INT16, int32_t{40000}, "-25536"},
        {NumberType::UINT16, int32_t{-1}, "65535"},
        {NumberType::INT32, int64_t{-5}, "-5"},
        {NumberType::UINT32, int32_t{-1}, "4294967295"},
        {NumberType::INT64, -2.75, "-2"},
        {NumberType::UINT64, uint32_t{7}, "7"},
        {NumberType::FLOAT, 1.0 / 3.0, "0.3333333"},
        {NumberType::DOUBLE, int32_t{7}, "7"},
    };
    const NativeTypes& types = env.nativeTypes();
    const std::string outside = "Index was outside the bounds of the array.";
    for (const Row& row : rows) {
        const NativeType& element = *types.number(row.type);
        SCOPED_TRACE(element.fullName());
        HostArray array(element, 3);
        EXPECT_EQ(array.numbers(), row.type);
        EXPECT_EQ(array.object(0), nullptr);
        array.set(1, row.stored);
        // The expected value comes from the element type's own coerce, so get, item and values
        // must all agree with that one conversion.
        const HostObject expected = element.coerce(row.stored);
        for (const HostObject& read : {array.get(1), array.item(1), array.values()[1]}) {
            EXPECT_EQ(read.data().index(), expected.data().index());
            EXPECT_EQ(read.toText(), row.text);
        }
        EXPECT_TRUE(array.get(1).sameAs(expected));
        // A slot that was never written holds the default of its element type.
        EXPECT_TRUE(array.get(0).sameAs(element.defaultValue()));
        // A value put in as another number is converted as set converts it.
        array.put(2, row.stored);
        EXPECT_TRUE(array.item(2).sameAs(expected));
        // Index 3 is the first one past the end and -1 lies below the start; reading, writing and
        // objectAt must all report the same message.
        EXPECT_EQ(indexFailure([&] { array.get(3); }), outside);
        EXPECT_EQ(indexFailure([&] { array.set(-1, row.stored); }), outside);
        EXPECT_EQ(indexFailure([&] { array.objectAt(3); }), outside);
    }
    // A single-precision element keeps only single precision.
    HostArray floats(*types.number(NumberType::FLOAT), 1);
    floats.set(0, 0.1);
    EXPECT_EQ(*floats.get(0).get<float>(), 0.1f);
    // A value outside the stack kind of the element is refused and the element kept.
    HostArray ints(*types.number(NumberType::INT32), 1);
    ints.set(0, int32_t{7});
    // An int64 as such is accepted, as the row with int64_t{-5} shows; this one fails because 1 <<
    // 40 needs more than 32 bits.
    EXPECT_THROW(ints.set(0, int64_t{1} << 40), HostException);
    EXPECT_EQ(ints.get(0).toText(), "7");
}

TEST_F(HostObjectTest, NumberArraysAreReorderedClearedAndCopiedInPlace) {
    const NativeTypes& types = env.nativeTypes();
    // Null prints as nothing, so a cleared object slot shows up as a bare comma.
    auto text = [](const HostArray& a) {
        std::string out;
        for (const HostObject& v : a.values()) out += v.toText() + ",";
        return out;
    };
    // One pass uses a number element and one uses System.Object, so that both must behave alike in
    // order and copying.
    for (const NativeType* element : {types.number(NumberType::INT16), &types.object()}) {
        SCOPED_TRACE(element->fullName());
        HostArray array(*element, 0);
        array.assign({int16_t{1}, int16_t{2}, int16_t{3}, int16_t{4}, int16_t{5}});
        EXPECT_EQ(array.size(), 5u);
        // The arguments are start and count: 2,3,4 at indexes 1 to 3 turn into 4,3,2, and both
        // ends stay.
        array.reverse(1, 3);
        EXPECT_EQ(text(array), "1,4,3,2,5,");
        // Taken before the clear, to show that a copied array has elements of its own.
        HostArray copy = array;
        array.clear(0, 2);
        EXPECT_EQ(text(copy), "1,4,3,2,5,");
        EXPECT_EQ(text(array), element->isValueType() ? "0,0,3,2,5," : ",,3,2,5,");
    }
}

TEST_F(HostObjectTest, NumberArraysCrossToEngineValuesAndBack) {
    const NativeTypes& types = env.nativeTypes();
    auto ints = std::make_shared<HostArray>(*types.number(NumberType::INT32), 0);
    ints->assign({int32_t{4}, int32_t{-5}});
    const engine::Value value = types.toValue(HostObject(ints));
    ASSERT_EQ(value.kind(), engine::ValueKind::Array);
    ASSERT_EQ(value.asArray().size(), 2u);
    EXPECT_EQ(value.asArray()[1].asInt(), -5);
    // The declared type, not the engine array, decides the element type of the result. 250 fits
    // each of the three, so its text is the same and only the held alternative differs.
    for (const char* declared : {"System.Single[]", "System.Byte[]", "System.Object[]"}) {
        SCOPED_TRACE(declared);
        const NativeType& type = *types.find(declared);
        HostObject back = types.fromValue(engine::Value(engine::Value::Array{4, 250}), type);
        const auto* array = back.get<std::shared_ptr<HostArray>>();
        // get gives a null pointer when another alternative is held, so both the pointer and the
        // array behind it are checked before use.
        ASSERT_TRUE(array && *array);
        EXPECT_EQ((*array)->numbers(), type.element()->numberType());
        const HostObject expected = type.element()->coerce(HostObject(int64_t{250}));
        EXPECT_EQ((*array)->get(1).data().index(), expected.data().index());
        EXPECT_EQ((*array)->get(1).toText(), "250");
    }
}

}  // namespace
