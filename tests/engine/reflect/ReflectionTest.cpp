/*
 * Registers a few sample classes and an enum, then constructs, reads, writes and calls them by
 * name. Arguments go in as Value objects, the registry picks a member that fits them, converts
 * them to native types, calls it and wraps the result as a Value again. The fixture gives each of
 * its tests a registry of its own, while the later tests build one themselves or use the global
 * one. Objects are passed as handles that either own their object or just observe it, and several
 * tests depend on that difference.
 */
#include <gtest/gtest.h>

#include <any>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/reflect/ClassBuilder.h"

namespace {

using engine::ReflectionError;
using engine::TypeRegistry;
using engine::Value;

// The values have gaps, so a mix-up of value and position would show: Blue is 4 but stands third.
enum class Color { Red = 1, Green = 2, Blue = 4 };

struct Named {
    virtual ~Named() = default;
    // Circle overrides name() but leaves the label alone, so reading "Name" and reading "label"
    // give different texts.
    std::string label = "named";
    virtual std::string name() const { return label; }
};

// Named is the second base, so reaching it from a Circle moves the pointer.
struct Shape {
    // The virtual functions make Shape polymorphic, which is what allows a Circle returned as a
    // Shape to be recognised as a Circle at run time.
    virtual ~Shape() = default;
    double x = 0;
    virtual double area() const { return 0; }
    std::string describe() const { return "shape"; }
    // Static, so it is shared by all tests in the process; one that changes it has to put it back.
    static int count;
};
int Shape::count = 3;

struct Circle : Shape, Named {
    double radius = 1;
    Color color = Color::Red;
    const int sides = 0;
    Circle() = default;
    explicit Circle(double r) : radius(r) {}
    // The factor is a plain 3.0, so areas are exact and can be compared for equality: radius 2
    // gives 12.
    double area() const override { return 3.0 * radius * radius; }
    std::string name() const override { return "circle"; }
    int add(int a, int b) { return a + b; }
    // The extra 0.5 gives away which overload ran: 2.5 and 1.0 give 4.0 here, not 3.5.
    double add(double a, double b) { return a + b + 0.5; }
    std::string add(const std::string& a, const std::string& b) { return a + b; }
    double diameter() const { return radius * 2; }
    void setDiameter(double d) { radius = d / 2; }
    // The return type hides which class was made, so the caller has to find out from the object
    // itself.
    static std::shared_ptr<Shape> makeShape(bool round) {
        if (round) return std::make_shared<Circle>(2.0);
        return std::make_shared<Shape>();
    }
    static std::string nameOf(const Named& n) { return n.name(); }
    // The pointer may be null, and -1 marks that case since no area here is negative.
    static double areaOf(const Shape* s) { return s ? s->area() : -1; }
    static int mix(Color c) { return static_cast<int>(c) * 10; }
    // The radius is cut to an int on its way into the callback.
    int callTwice(const engine::Delegate<int(int)>& f) { return f(f(radius)); }
    static Circle copyOf(const Circle& c) { return c; }
    static std::vector<int> range(int n) {
        std::vector<int> out;
        for (int i = 0; i < n; ++i) out.push_back(i);
        return out;
    }
};

class ReflectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        registry.define<Named>("Named", "Test")
            .property("Name", &Named::name)
            .field("label", &Named::label);
        registry.define<Shape>("Shape", "Test")
            .constructor<>()
            .field("x", &Shape::x)
            .field("count", &Shape::count)
            .method("Area", &Shape::area)
            .method("Describe", &Shape::describe);
        // &Circle::add alone names three functions, so a cast has to select each overload. Area
        // and Describe are left out here on purpose of the lookup: they must be found through the
        // base.
        registry.define<Circle>("Circle", "Test")
            .base<Shape>()
            .interface<Named>()
            .constructor<>()
            .constructor<double>()
            .field("radius", &Circle::radius)
            .field("color", &Circle::color)
            .field("sides", &Circle::sides)
            .property("Diameter", &Circle::diameter, &Circle::setDiameter)
            .constant("Max", 99)
            .method("Add", static_cast<int (Circle::*)(int, int)>(&Circle::add))
            .method("Add", static_cast<double (Circle::*)(double, double)>(&Circle::add))
            .method("Add",
                    static_cast<std::string (Circle::*)(const std::string&, const std::string&)>(
                        &Circle::add))
            .method("MakeShape", &Circle::makeShape)
            .method("NameOf", &Circle::nameOf)
            .method("AreaOf", &Circle::areaOf)
            .method("Mix", &Circle::mix)
            .method("CallTwice", &Circle::callTwice)
            .method("CopyOf", &Circle::copyOf)
            .method("Range", &Circle::range);
        registry.defineEnum<Color>("Color", "Test")
            .value("Red", Color::Red)
            .value("Green", Color::Green)
            .value("Blue", Color::Blue);
        circleType = registry.find("Test.Circle");
        // A failed assertion in SetUp() keeps the test body from running, so the tests can use
        // circleType without checking it.
        ASSERT_NE(circleType, nullptr);
    }

    // The handle does not keep the circle alive; the caller has to hold the shared_ptr for as long
    // as the value is used.
    Value handle(const std::shared_ptr<Circle>& c) { return registry.handleOf(c); }

    TypeRegistry registry;
    const engine::TypeInfo* circleType = nullptr;
};

TEST_F(ReflectionTest, FindsTypesByQualifiedBareAndNativeName) {
    EXPECT_EQ(registry.find("Circle"), circleType);
    EXPECT_EQ(registry.find<Circle>(), circleType);
    EXPECT_EQ(circleType->name(), "Circle");
    EXPECT_EQ(circleType->ns(), "Test");
    EXPECT_EQ(circleType->base(), registry.find("Test.Shape"));
    ASSERT_EQ(circleType->interfaces().size(), 1u);
    EXPECT_EQ(circleType->interfaces()[0], registry.find<Named>());
    // An unknown name gives null rather than an exception.
    EXPECT_EQ(registry.find("Nope"), nullptr);
    // One C++ type cannot have two names, and on the next line one name cannot stand for two C++
    // types.
    EXPECT_THROW(registry.define<Circle>("Other", "Test"), ReflectionError);
    EXPECT_THROW(registry.define<Shape>("Circle", "Test"), ReflectionError);
}

TEST_F(ReflectionTest, OverloadsAreChosenByArgumentKinds) {
    auto circle = std::make_shared<Circle>();
    Value self = handle(circle);
    struct Case {
        std::vector<Value> args;
        Value expected;
    };
    std::vector<Case> cases = {
        {{2, 3}, Value(5)},
        {{2.5, 1.0}, Value(4.0)},
        {{2, 1.5}, Value(4.0)},  // one float argument moves the call to the float overload
        {{"ab", "cd"}, Value("abcd")},
    };
    for (const Case& c : cases) {
        Value result = circleType->invoke("Add", self, c.args);
        EXPECT_EQ(result, c.expected)
            << "case with first argument kind " << engine::valueKindName(c.args[0].kind());
        // The kind is checked as well as the value: two ints must come back as an int, and a call
        // moved to the float overload as a float.
        EXPECT_EQ(result.kind(), c.expected.kind());
    }
    try {
        // A bool is not quietly taken as a number. The message lists the kinds that were passed
        // and the overloads that were on offer.
        circleType->invoke("Add", self, std::vector<Value>{true, 1});
        FAIL() << "no overload takes a bool";
    } catch (const ReflectionError& e) {
        std::string message = e.what();
        EXPECT_NE(message.find("Test.Circle.Add: no overload takes (bool, int)"), std::string::npos)
            << message;
        EXPECT_NE(message.find("(text, text)"), std::string::npos) << message;
    }
    // One argument is too few for any of the three overloads, and the next call names a method
    // that does not exist.
    EXPECT_THROW(circleType->invoke("Add", self, std::vector<Value>{1}), ReflectionError);
    EXPECT_THROW(circleType->invoke("Missing", self, {}), ReflectionError);
}

TEST_F(ReflectionTest, InheritedAndOverriddenMembers) {
    auto circle = std::make_shared<Circle>(2.0);
    Value self = handle(circle);
    // What was registered is Shape's function, yet the call reaches Circle's override: 3 * 2 * 2 =
    // 12.
    EXPECT_EQ(circleType->invoke("Area", self, {}), Value(12.0));  // virtual override
    EXPECT_EQ(circleType->invoke("Describe", self, {}), Value("shape"));
    EXPECT_EQ(circleType->get("Name", self), Value("circle"));  // through the interface
    // The label lives in the second base, so the write lands in the right place only if the
    // pointer is moved first.
    circleType->set("label", self, Value("set through Named"));
    EXPECT_EQ(circle->label, "set through Named");
    // An int is accepted for a double field.
    circleType->set("x", self, Value(7));
    EXPECT_EQ(circle->x, 7.0);
    auto names = circleType->allMethods();
    EXPECT_TRUE(names.count("Area") && names.count("Add") && names.count("Describe"));
    EXPECT_EQ(names.at("Add").size(), 3u);
    EXPECT_EQ(names.at("Area").size(), 1u);  // Shape's Area is the same overload
}

TEST_F(ReflectionTest, UpcastsAdjustThePointer) {
    auto circle = std::make_shared<Circle>();
    engine::ObjectHandle h = registry.handleOf(circle);
    auto asNamed = h.lockAs<Named>();
    ASSERT_NE(asNamed, nullptr);
    // The typed comparison shows that the result is the correct base. The raw addresses on the
    // next line differ, because Named does not sit at the start of a Circle.
    EXPECT_EQ(asNamed.get(), static_cast<Named*>(circle.get()));
    EXPECT_NE(static_cast<void*>(asNamed.get()), static_cast<void*>(circle.get()));
    EXPECT_EQ(h.lockAs<Shape>().get(), static_cast<Shape*>(circle.get()));
    // A type that is no base of Circle gives null instead of a wrongly cast pointer.
    EXPECT_EQ(h.lockAs<int>(), nullptr);
    // A Circle passed where a Named or a Shape is taken.
    EXPECT_EQ(circleType->invoke("NameOf", {}, std::vector<Value>{Value(h)}), Value("circle"));
    EXPECT_EQ(circleType->invoke("AreaOf", {}, std::vector<Value>{Value(h)}), Value(3.0));
    // An empty value becomes a null pointer, which areaOf() answers with -1.
    EXPECT_EQ(circleType->invoke("AreaOf", {}, std::vector<Value>{Value()}), Value(-1.0));
}

TEST_F(ReflectionTest, ResultsAreTypedByTheirDynamicType) {
    Value round = circleType->invoke("MakeShape", {}, std::vector<Value>{true});
    ASSERT_EQ(round.kind(), engine::ValueKind::Object);
    EXPECT_EQ(round.asObject().type(), circleType);
    // Nobody else held the new object, so the result owns it.
    EXPECT_TRUE(round.asObject().isOwning());
    // makeShape(true) builds a circle of radius 2. Its radius can be read although the method
    // returned a Shape.
    EXPECT_EQ(circleType->get("radius", round), Value(2.0));
    Value plain = circleType->invoke("MakeShape", {}, std::vector<Value>{false});
    EXPECT_EQ(plain.asObject().type(), registry.find<Shape>());
}

TEST_F(ReflectionTest, DestroyedObjectsReadAsNull) {
    auto circle = std::make_shared<Circle>();
    Value self = handle(circle);
    EXPECT_FALSE(self.isNull());
    EXPECT_FALSE(self.asObject().isOwning());
    // The handle was only observing, so this frees the circle and the value turns null by itself.
    circle.reset();
    EXPECT_TRUE(self.isNull());
    EXPECT_EQ(self, Value());
    EXPECT_EQ(self.asObject().lockAs<Circle>(), nullptr);
    try {
        // The two ints would fit an overload, so the failure comes from the dead object and not
        // from the arguments.
        circleType->invoke("Add", self, std::vector<Value>{1, 2});
        FAIL();
    } catch (const ReflectionError& e) {
        EXPECT_STREQ(e.what(), "Test.Circle.Add: object is destroyed");
    }
    EXPECT_THROW(circleType->get("radius", self), ReflectionError);
    // A destroyed object passed as a reference argument is refused, as a pointer it is null.
    EXPECT_THROW(circleType->invoke("NameOf", {}, std::vector<Value>{self}), ReflectionError);
    EXPECT_EQ(circleType->invoke("AreaOf", {}, std::vector<Value>{self}), Value(-1.0));
}

TEST_F(ReflectionTest, FieldsPropertiesAndConstants) {
    auto circle = std::make_shared<Circle>(1.5);
    Value self = handle(circle);
    // Writing the property runs setDiameter(), which stores 10 / 2 = 5 in the radius.
    circleType->set("Diameter", self, Value(10));
    EXPECT_EQ(circle->radius, 5.0);
    EXPECT_EQ(circleType->get("Diameter", self), Value(10.0));
    // Constants and static fields belong to no object, so an empty value serves as the target.
    EXPECT_EQ(circleType->get("Max", {}), Value(99));
    EXPECT_EQ(circleType->get("count", {}), Value(3));
    circleType->set("count", {}, Value(4));
    EXPECT_EQ(Shape::count, 4);
    // The static outlives the fixture, and the check for 3 above would fail if the test ran again
    // in the same process.
    Shape::count = 3;
    // Three kinds of refused write: a const member, a constant, and a text for a number field.
    EXPECT_THROW(circleType->set("sides", self, Value(3)), ReflectionError);
    EXPECT_THROW(circleType->set("Max", {}, Value(3)), ReflectionError);
    EXPECT_THROW(circleType->set("radius", self, Value("wide")), ReflectionError);
    // Properties are looked up together with fields and carry a flag that tells them apart.
    const engine::FieldInfo* diameter = circleType->findField("Diameter");
    ASSERT_NE(diameter, nullptr);
    EXPECT_TRUE(diameter->isProperty);
    EXPECT_EQ(diameter->type.kind, engine::ParamKind::Float);
}

TEST_F(ReflectionTest, EnumsTravelAsIntegers) {
    const engine::TypeInfo* color = registry.find("Test.Color");
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->kind(), engine::TypeKind::Enum);
    ASSERT_NE(color->findEnumValue("Blue"), nullptr);
    EXPECT_EQ(color->findEnumValue("Blue")->value, 4);
    // 2 is Green, and mix() multiplies it by 10.
    EXPECT_EQ(circleType->invoke("Mix", {}, std::vector<Value>{2}), Value(20));
    auto circle = std::make_shared<Circle>();
    circleType->set("color", handle(circle), Value(4));
    EXPECT_EQ(circle->color, Color::Blue);
    // Values pass as plain integers, but the parameter still remembers which enum it takes.
    EXPECT_EQ(circleType->findMethods("Mix")[0]->params[0].describe(registry), "Test.Color");
}

TEST_F(ReflectionTest, ConstructorsValueResultsArraysAndCallbacks) {
    // A single float selects the constructor that takes a radius. Nothing else holds the new
    // object, so the value owns it.
    Value made = circleType->construct(std::vector<Value>{4.0});
    ASSERT_EQ(made.kind(), engine::ValueKind::Object);
    EXPECT_TRUE(made.asObject().isOwning());
    EXPECT_EQ(circleType->get("radius", made), Value(4.0));
    EXPECT_THROW(circleType->construct(std::vector<Value>{"x"}), ReflectionError);

    Value copy = circleType->invoke("CopyOf", {}, std::vector<Value>{made});
    EXPECT_TRUE(copy.asObject().isOwning());
    // A result returned by value gets an object of its own, at another address than the argument.
    EXPECT_NE(copy.asObject().lock(), made.asObject().lock());

    Value range = circleType->invoke("Range", {}, std::vector<Value>{3});
    EXPECT_EQ(range, Value(Value::Array{0, 1, 2}));

    int calls = 0;
    // The callback counts its calls through a reference, so it must not outlive this test. With
    // radius 4 the chain runs 4, 8, 16 in two calls.
    auto doubler = engine::Callable::of(engine::DelegateKey::named(&calls, "double"),
                                        [&calls](std::span<const Value> args) {
                                            ++calls;
                                            return Value(args[0].asInt() * 2);
                                        });
    EXPECT_EQ(circleType->invoke("CallTwice", made, std::vector<Value>{Value(doubler)}), Value(16));
    EXPECT_EQ(calls, 2);
}

// A class registered by name elsewhere (with a default base) and its members declared in one
// place: either may come first, and a declared base replaces the default one.
TEST(TypeDeclarationTest, MembersJoinTheOneDeclarationInEitherOrder) {
    // Each pass uses a new registry and differs only in whether the default base is declared
    // before or after the real one.
    for (bool defaultFirst : {true, false}) {
        TypeRegistry registry;
        auto byName = [&] { registry.declare<Circle>("Circle", "Test").defaultBase<Named>(); };
        if (defaultFirst) byName();
        registry.declare<Shape>("Shape", "Test").field("x", &Shape::x);
        registry.declare<Circle>("Circle", "Test").base<Shape>().field("radius", &Circle::radius);
        if (!defaultFirst) byName();
        const engine::TypeInfo* circle = registry.find("Test.Circle");
        ASSERT_NE(circle, nullptr);
        // Both declarations of Circle count as one type, next to Shape.
        EXPECT_EQ(registry.types().size(), 2u) << defaultFirst;
        EXPECT_EQ(circle->base(), registry.find("Test.Shape")) << defaultFirst;
        // x is declared on Shape alone, so finding it shows that the chosen base is really
        // followed.
        EXPECT_NE(circle->findField("x"), nullptr) << defaultFirst;
        EXPECT_NE(circle->findField("radius"), nullptr) << defaultFirst;
        // Joining works under the same name only; a second name for Circle is still an error.
        EXPECT_THROW(registry.declare<Circle>("Round", "Test"), ReflectionError);
    }
}

TEST(ValueTraitsTest, OptionalAnyArrayAndTupleValues) {
    using namespace engine::reflect;
    TypeRegistry r;
    // An empty optional and a null value stand for each other in both directions.
    EXPECT_TRUE(ValueTraits<std::optional<int>>::to(std::nullopt, r).isNull());
    EXPECT_EQ(ValueTraits<std::optional<int>>::to(4, r), Value(4));
    EXPECT_EQ(ValueTraits<std::optional<std::string>>::from(Value(), r), std::nullopt);
    EXPECT_EQ(ValueTraits<std::optional<std::string>>::from(Value("a"), r), "a");
    // A value of the wrong kind is an error and is not read as an empty optional.
    EXPECT_THROW(ValueTraits<std::optional<int>>::from(Value("a"), r), ReflectionError);

    // An std::any carries a Value through unchanged. One that holds something else, such as a bare
    // int, becomes null.
    std::any carried = ValueTraits<std::any>::from(Value("custom"), r);
    EXPECT_EQ(ValueTraits<std::any>::to(carried, r), Value("custom"));
    EXPECT_TRUE(ValueTraits<std::any>::to(std::any(3), r).isNull()) << "only values cross";

    using Three = std::array<float, 3>;
    Value array = ValueTraits<Three>::to(Three{1, 2, 3}, r);
    EXPECT_EQ(array, Value(Value::Array{Value(1.0), Value(2.0), Value(3.0)}));
    EXPECT_EQ(ValueTraits<Three>::from(array, r), (Three{1, 2, 3}));
    // The length is part of the type, so an array with 1 element instead of 3 is refused.
    EXPECT_THROW(ValueTraits<Three>::from(Value(Value::Array{Value(1)}), r), ReflectionError);
    // The extra parentheses keep the commas inside the template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ((ValueTraits<std::tuple<int, std::string>>::to({7, "x"}, r)),
              Value(Value::Array{Value(7), Value("x")}));
}

TEST(TypeRegistrationTest, GlobalDeclarationsRunAgainAfterReset) {
    struct Local {};
    // Being static, this is set up once even if the test runs repeatedly. Its function must fill
    // the global registry again after the reset, or the second lookup would find nothing.
    static const engine::TypeRegistration registration(
        [](TypeRegistry& r) { r.define<Local>("Local", "RegistrationTest"); });
    EXPECT_NE(TypeRegistry::global().find("RegistrationTest.Local"), nullptr);
    TypeRegistry::resetGlobal();
    EXPECT_NE(TypeRegistry::global().find("RegistrationTest.Local"), nullptr);
}

}  // namespace
