/*
 * Checks two details of registered types: a class marked as a value type can be copied into an
 * independent object, and number parameters keep their exact C++ type besides their general kind.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "engine/reflect/ClassBuilder.h"

namespace {

using engine::ParamKind;
using engine::ReflectionError;
using engine::TypeRegistry;
using engine::Value;

struct Point {
    int x = 0;
    int y = 0;
};

struct Widths {
    // The three parameters differ in width and kind, so a lost type would show in the checks
    // below.
    static int wide(std::uint8_t a, std::int64_t b, float c) { return a + static_cast<int>(b + c); }
};

TEST(ValueTypeTest, CopiesAreIndependentAndReferenceTypesRefuseCopying) {
    TypeRegistry registry;
    registry.define<Point>("Point", "Test").valueType().field("x", &Point::x);
    registry.define<Widths>("Widths", "Test");
    const engine::TypeInfo& point = *registry.find("Test.Point");
    ASSERT_TRUE(point.isValueType());
    EXPECT_FALSE(registry.find("Test.Widths")->isValueType());

    auto original = std::make_shared<Point>();
    Value copy = point.copyValue(registry.handleOf(original));
    // Changing the original after the copy shows that the two share no storage: the copy still
    // reads 0.
    original->x = 5;
    EXPECT_EQ(point.get("x", copy), Value(0));
    EXPECT_TRUE(copy.asObject().isOwning());
    EXPECT_THROW(registry.find("Test.Widths")->copyValue(copy), ReflectionError);
}

TEST(ValueTypeTest, NumberParametersKeepTheirExactType) {
    TypeRegistry registry;
    registry.define<Widths>("Widths", "Test").method("Wide", &Widths::wide);
    const auto& params = registry.find("Test.Widths")->findMethods("Wide").front()->params;
    ASSERT_EQ(params.size(), 3u);
    // The kind is shared by integers of different widths; the exact type in number tells
    // std::uint8_t from std::int64_t.
    EXPECT_EQ(params[0].kind, ParamKind::Int);
    EXPECT_EQ(params[0].number, typeid(std::uint8_t));
    EXPECT_EQ(params[1].number, typeid(std::int64_t));
    EXPECT_EQ(params[2].kind, ParamKind::Float);
    EXPECT_EQ(params[2].number, typeid(float));
}

}  // namespace
