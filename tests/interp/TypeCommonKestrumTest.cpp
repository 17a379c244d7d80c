/*
 * Checks how script types loaded from a test module resolve their bases, methods, fields and
 * nested types, and how calls on them are dispatched. The fixture loads an environment, and its
 * helpers find a method by type, name and parameter type names; signature() turns the result into
 * text that the tables can compare. Invocations go to a RecordingContext, whose list of calls
 * shows which type's method was chosen and on which receiver. Several tests depend on order,
 * because static values, bindings and the thread's active context change what later calls do.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "interp/metadata/IlMethodDef.h"
#include "interp/metadata/IlParameter.h"
#include "interp/metadata/IlTypeRef.h"
#include "interp/runtime/Field_Common_Kestrum.h"
#include "interp/runtime/HostException.h"
#include "interp/runtime/IField.h"
#include "interp/runtime/MethodParamList.h"
#include "interp/runtime/Method_Common_Kestrum.h"
#include "tests/interp/KestrumFixture.h"

using namespace kestrum;

namespace {

// "Kinds.Dog::Speak(System.String)" from the definition, which tells overloads apart even where
// the parameter lists carry an enumeration as its integer.
std::string signature(const std::shared_ptr<IMethod>& method) {
    // A failed lookup becomes the text "null", so a table can expect a miss in the same column as
    // a hit.
    if (!method) return "null";
    // The cast is to a reference, so a method of another implementation throws std::bad_cast here
    // instead of giving a misleading signature.
    const auto& def = dynamic_cast<Method_Common_Kestrum&>(*method).method_Kestrum();
    std::string text = method->DeclaringType()->FullName() + "::" + def.name() + "(";
    for (std::size_t i = 0; i < def.parameters().size(); ++i)
        text += (i ? "," : "") + def.parameters()[i].type()->fullName();
    return text + ")";
}

class TypeCommonKestrumTest : public ::testing::Test {
  protected:
    MethodParamList params(std::vector<std::string> names) {
        std::vector<ICLRType*> types;
        for (const auto& n : names) types.push_back(loaded.env.GetType(n));
        return MethodParamList::Make(std::move(types));
    }
    // Leaving out the names asks for the overload without parameters, not for just any overload of
    // that name.
    std::shared_ptr<IMethod> method(const std::string& type, const std::string& name,
                                    std::vector<std::string> names = {}) {
        return loaded.type(type).GetMethod(name, params(std::move(names)));
    }
    HostObject object(const std::string& type) { return loaded.type(type).InitObj(); }

    // GoogleTest builds a new fixture for each test, so static values, nested wrappers and cross
    // bindings changed through this member do not carry over to the next test.
    Loaded loaded;
};

}  // namespace

TEST_F(TypeCommonKestrumTest, BasesInterfacesAndCarriers) {
    const NativeTypes& types = loaded.env.nativeTypes();
    for (const char* root : {"Kinds.Animal", "Kinds.Pair", "Kinds.Mode"}) {
        // A type without a script base answers null here, and System.Object is not counted as its
        // base either.
        EXPECT_EQ(loaded.type(root).BaseType(), nullptr) << root;
        EXPECT_FALSE(loaded.type(root).ContainBase(types.object())) << root;
    }
    Type_Common_Kestrum& dog = loaded.type("Kinds.Dog");
    EXPECT_EQ(dog.BaseType(), &loaded.type("Kinds.Animal"));
    // The native type that carries script instances does count as a base of a script class, unlike
    // System.Object above.
    EXPECT_TRUE(dog.ContainBase(types.kestrumInstance()));
    // Only interfaces declared on the type itself are listed. Dog gets an empty optional, not an
    // empty list, although its base Animal has IGreeter.
    EXPECT_FALSE(dog.Interfaces().has_value());

    Type_Common_Kestrum& animal = loaded.type("Kinds.Animal");
    ASSERT_TRUE(animal.Interfaces().has_value());
    EXPECT_EQ(*animal.Interfaces(), std::vector<ICLRType*>{&loaded.type("Kinds.IGreeter")});
    EXPECT_FALSE(animal.HasSysBase());
    EXPECT_FALSE(loaded.type("Kinds.IChild").Interfaces().has_value())
        << "an interface's own interfaces are not recorded";

    Type_Common_Kestrum& shouter = loaded.type("Kinds.Shouter");
    // A native interface is enough to set this flag, while Animal, whose one interface is a script
    // type, leaves it false.
    EXPECT_TRUE(shouter.HasSysBase());
    EXPECT_TRUE(shouter.ContainBase(*types.find("System.IDisposable")));

    EXPECT_EQ(animal.TypeForSystem(), &types.kestrumInstance());
    EXPECT_EQ(animal.FullNameWithAssembly(), "Kinds.Animal");
    EXPECT_EQ(loaded.type("Kinds.Pair").TypeForSystem(), &types.kestrumInstance());
    // An enumeration is carried by its underlying integer, and its assembly-qualified name follows
    // that carrier: Mode answers as System.Int32, whereas a class such as Animal keeps its own
    // name.
    EXPECT_EQ(loaded.type("Kinds.Mode").TypeForSystem(), types.number(NumberType::INT32));
    EXPECT_EQ(loaded.type("Kinds.Mode").FullNameWithAssembly(), "System.Int32, mscorlib");
    EXPECT_EQ(loaded.type("Kinds.Wide").TypeForSystem(), types.number(NumberType::INT64))
        << "a 64-bit enumeration keeps 64 bits";
}

// The same module is loaded into two environments that differ in whether a cross binding is found
// for the native interface. The search text is the interface name, so unrelated warnings do not
// disturb the first half.
TEST(TypeCommonKestrum, ANativeInterfaceWarnsOnlyWithoutACrossBinding) {
    Loaded loaded;
    for (const auto& line : loaded.logger.warnings)
        EXPECT_EQ(line.find("IDisposable"), std::string::npos) << "bound by default: " << line;

    // An environment that binds nothing.
    struct Unbound : Kestrum_Environment {
        using Kestrum_Environment::Kestrum_Environment;
        // LoadModule is called after construction has finished, so its lookups reach this
        // override. A virtual call made from the base constructor would not.
        ICrossBind* GetCrossBind(const NativeType&) const override { return nullptr; }
    };
    engine::TypeRegistry registry;
    RecordingLogger logger;
    Unbound env(&logger, registry);
    env.LoadModule(kindsBytes());
    // The count must be exactly one: a changed text and a warning repeated for the same type both
    // fail.
    EXPECT_EQ(std::count(logger.warnings.begin(), logger.warnings.end(),
                         "警告:没有CrossBind的情况下直接继承\nScriptType:Shouter Based On a "
                         "SystemInterface:IDisposable"),
              1);
    // A missing binding leads to a warning only. The type still loads and still records its native
    // interface.
    EXPECT_TRUE(dynamic_cast<ICLRType_Sharp&>(*env.GetType("Kinds.Shouter")).HasSysBase());
}

// Each row runs two lookups with the same arguments: GetMethod wants the parameter types to match
// exactly, while GetMethodOverloaded also accepts a parameter type that the argument type derives
// from.
TEST_F(TypeCommonKestrumTest, MethodLookups) {
    struct Case {
        std::string type, name;
        std::vector<std::string> params;
        std::string exact, overloaded;
    };
    // Pick(System.Int32) shows the difference: no overload takes an integer, so the exact lookup
    // misses, and the other settles on the System.Object overload. Two strings likewise reach
    // Two(String,Object). Choose must keep Mode and Int32 apart although both are carried as
    // Int32. Neither lookup returns the generic Echo, and neither climbs to a base class, so Greet
    // is missing on Dog.
    const Case cases[] = {
        {"Kinds.Animal", "Speak", {}, "Kinds.Animal::Speak()", "Kinds.Animal::Speak()"},
        {"Kinds.Animal",
         "Pick",
         {"System.String"},
         "Kinds.Animal::Pick(System.String)",
         "Kinds.Animal::Pick(System.String)"},
        {"Kinds.Animal",
         "Pick",
         {"System.Object"},
         "Kinds.Animal::Pick(System.Object)",
         "Kinds.Animal::Pick(System.Object)"},
        {"Kinds.Animal", "Pick", {"System.Int32"}, "null", "Kinds.Animal::Pick(System.Object)"},
        {"Kinds.Animal",
         "Choose",
         {"System.Int32"},
         "Kinds.Animal::Choose(System.Int32)",
         "Kinds.Animal::Choose(System.Int32)"},
        {"Kinds.Animal",
         "Choose",
         {"Kinds.Mode"},
         "Kinds.Animal::Choose(Kinds.Mode)",
         "Kinds.Animal::Choose(Kinds.Mode)"},
        {"Kinds.Animal",
         "Two",
         {"System.String", "System.String"},
         "null",
         "Kinds.Animal::Two(System.String,System.Object)"},
        {"Kinds.Animal", "Echo", {"System.Int32"}, "null", "null"},
        {"Kinds.Animal", "Speak", {"System.Int32"}, "null", "null"},
        {"Kinds.Dog", "Speak", {}, "Kinds.Dog::Speak()", "Kinds.Dog::Speak()"},
        {"Kinds.Dog", "Greet", {}, "null", "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type + "::" + c.name);
        EXPECT_EQ(signature(method(c.type, c.name, c.params)), c.exact);
        EXPECT_EQ(signature(loaded.type(c.type).GetMethodOverloaded(c.name, params(c.params))),
                  c.overloaded);
    }
    const NativeTypes& types = loaded.env.nativeTypes();
    // The first argument is the wanted base and the second the starting type. Int32 derives from
    // ValueType and that from Object, which makes two steps.
    EXPECT_EQ(Type_Common_Kestrum::GetInheritanceDistance(types.object(),
                                                          *types.number(NumberType::INT32)),
              2);
    // Object does not derive from String, so there is no path, and the largest integer stands for
    // "unrelated". Adding to such a distance would overflow.
    EXPECT_EQ(Type_Common_Kestrum::GetInheritanceDistance(types.string(), types.object()),
              INT32_MAX);
    EXPECT_EQ(loaded.type("Kinds.Animal").GetMethods("Pick").size(), 2u);
    auto echo = loaded.type("Kinds.Animal").GetMethods("Echo");
    ASSERT_EQ(echo.size(), 1u) << "a generic method is listed";
    // Code that walks a parameter list from GetMethods must therefore allow null entries.
    EXPECT_EQ(echo[0]->ParamList()[0], nullptr) << "its type parameter resolves to nothing";
    // Names are not made unique: Pick has two overloads, so a list of distinct names would be
    // shorter than the list of methods.
    EXPECT_EQ(loaded.type("Kinds.Animal").GetAllMethods().size(),
              loaded.type("Kinds.Animal").GetMethodNames().size());
    // The list covers methods declared on Dog itself, constructor included; the inherited Greet is
    // absent.
    EXPECT_EQ(loaded.type("Kinds.Dog").GetMethodNames(),
              (std::vector<std::string>{".ctor", "Speak", "Move"}));
}

// GetVMethod takes the method named at the call site and finds the one that the receiver's type
// runs.
TEST_F(TypeCommonKestrumTest, VirtualLookupFindsTheApplyingOverride) {
    struct Case {
        std::string receiver, base, name, expected;
    };
    // Puppy gets the Speak of its nearest ancestor that overrides it. Move starts from two places
    // with two answers, because Dog's Move is a separate method that hides Animal's. An interface
    // method may be met by a base class, as for Dog and Greet, or by an explicit implementation
    // whose name carries the interface name. For nested types the type name uses a slash, while
    // the explicit method name uses a dot.
    const Case cases[] = {
        {"Kinds.Puppy", "Kinds.Animal", "Speak", "Kinds.Dog::Speak()"},
        {"Kinds.Puppy", "Kinds.Animal", "Move", "Kinds.Animal::Move()"},
        {"Kinds.Puppy", "Kinds.Dog", "Move", "Kinds.Dog::Move()"},
        {"Kinds.Animal", "Kinds.Animal", "Speak", "Kinds.Animal::Speak()"},
        {"Kinds.Animal", "Kinds.IGreeter", "Greet", "Kinds.Animal::Greet()"},
        {"Kinds.Dog", "Kinds.IGreeter", "Greet", "Kinds.Animal::Greet()"},
        {"Kinds.Shouter", "Kinds.IGreeter", "Greet", "Kinds.Shouter::Kinds.IGreeter.Greet()"},
        {"Kinds.Outer/Shown", "Kinds.Outer/IShow", "Show",
         "Kinds.Outer/Shown::Kinds.Outer.IShow.Show()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.receiver + " " + c.base + "::" + c.name);
        auto base = method(c.base, c.name);
        // The lookup below dereferences this pointer, so a miss has to end the test here.
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(signature(loaded.type(c.receiver).GetVMethod(*base)), c.expected);
    }
}

TEST_F(TypeCommonKestrumTest, InstancesOfBasesAndInterfaces) {
    struct Case {
        std::string object, type;
        bool expected;
    };
    // The relation runs one way, from object up to base or interface. Shouter shares IGreeter with
    // Animal yet is no Animal, so a common interface does not make two classes compatible.
    const Case cases[] = {
        {"Kinds.Dog", "Kinds.Dog", true},         {"Kinds.Dog", "Kinds.Animal", true},
        {"Kinds.Puppy", "Kinds.Animal", true},    {"Kinds.Dog", "Kinds.IGreeter", true},
        {"Kinds.Animal", "Kinds.Dog", false},     {"Kinds.Shouter", "Kinds.IGreeter", true},
        {"Kinds.Shouter", "Kinds.Animal", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loaded.type(c.type).IsInst(object(c.object)), c.expected)
            << c.object << " is " << c.type;
    // A native number, an empty value and an instance without a type must each answer false
    // without throwing, so callers may ask about whatever value they hold.
    EXPECT_FALSE(loaded.type("Kinds.Animal").IsInst(HostObject(int32_t(1))));
    EXPECT_FALSE(loaded.type("Kinds.Animal").IsInst(HostObject()));
    EXPECT_FALSE(loaded.type("Kinds.Animal")
                     .IsInst(HostObject(std::make_shared<Kestrum_Instance>(nullptr))));
}

TEST_F(TypeCommonKestrumTest, FieldsAreOwnAndHeldByName) {
    Type_Common_Kestrum& animal = loaded.type("Kinds.Animal");
    EXPECT_EQ(animal.GetFieldNames(), (std::vector<std::string>{"count", "legs"}));
    // Callers who want an inherited field have to ask the declaring type, as the next line does.
    EXPECT_EQ(loaded.type("Kinds.Dog").GetField("legs"), nullptr) << "base fields are not searched";
    auto legs = animal.GetField("legs");
    auto count = animal.GetField("count");
    ASSERT_TRUE(legs && count);
    EXPECT_EQ(legs->FieldType()->FullName(), "System.Int32");
    EXPECT_TRUE(count->isStatic());

    HostObject dog = object("Kinds.Dog");
    EXPECT_TRUE(legs->Get(dog).isNull()) << "a field never stored reads as absent";
    // The field wrapper comes from Animal but the object is a Dog. This works because the value is
    // stored in the instance under the field's name.
    legs->Set(dog, int32_t(3));
    EXPECT_TRUE(legs->Get(dog).sameAs(int32_t(3)));
    const auto& fields = (*dog.get<std::shared_ptr<Kestrum_Instance>>())->Fields;
    // Storage holds only what was stored: the static count has no entry in the instance.
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(*fields[0].name, "legs");

    // A null holder selects the static storage of the declaring type.
    count->Set(nullptr, int32_t(9));
    EXPECT_TRUE(count->Get(nullptr).sameAs(int32_t(9)));
    EXPECT_TRUE(count->Get(dog).isNull()) << "an instance does not hold the static value";
    // Resetting swaps in a new static instance, so the 9 stored above is gone and the field reads
    // as never stored.
    animal.ResetStaticInstace();
    EXPECT_TRUE(count->Get(nullptr).isNull());

    try {
        // Text is a valid host value but not a script instance, so there is nowhere to store the
        // field.
        legs->Set(HostObject::text("native"), int32_t(1));
        FAIL() << "a native holder must fail";
    } catch (const HostException& e) {
        EXPECT_EQ(e.kind(), HostErrorKind::NullReference);
    }
}

// GetNestType does not cache. Each successful call builds another wrapper and registers it under
// the full name, so the latest one wins in the environment, and comparing type pointers taken
// before and after a call gives a false mismatch.
TEST_F(TypeCommonKestrumTest, NestedTypesAreMadeAndRegisteredOnEveryCall) {
    Type_Common_Kestrum& outer = loaded.type("Kinds.Outer");
    ICLRType* first = outer.GetNestType(&loaded.env, "Inner");
    ICLRType* second = outer.GetNestType(&loaded.env, "Inner");
    // A null result would make the FullName() call further down crash, so the test stops here if
    // the nested type is not found.
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(loaded.env.GetType("Kinds.Outer/Inner"), second);
    EXPECT_EQ(first->FullName(), "Kinds.Outer/Inner") << "a replaced wrapper stays usable";
    EXPECT_EQ(outer.GetNestType(&loaded.env, "Missing"), nullptr);
}

TEST_F(TypeCommonKestrumTest, ClassConstructorRunsOnFirstResolutionAndAfterReset) {
    // The context has to exist first, since it is the context's GetType that triggers the class
    // constructor.
    RecordingContext context(loaded.env);
    Type_Common_Kestrum& animal = loaded.type("Kinds.Animal");
    // Finding the type through the environment has not run the constructor, so it is still due.
    // Dog needs none: its base's class constructor is not counted as its own.
    EXPECT_TRUE(animal.NeedCCtor());
    EXPECT_FALSE(loaded.type("Kinds.Dog").NeedCCtor());
    // The first resolution runs .cctor and the second must not, so exactly one call is recorded.
    context.GetType("Kinds.Animal");
    context.GetType("Kinds.Animal");
    ASSERT_EQ(context.calls.size(), 1u);
    EXPECT_EQ(context.calls[0].method, ".cctor");
    auto receiver = context.calls[0].receiver.get<std::shared_ptr<Kestrum_Instance>>();
    ASSERT_TRUE(receiver);
    // The class constructor runs on the static instance, the same object that holds the static
    // fields.
    EXPECT_EQ(*receiver, animal.staticInstance());

    animal.ResetStaticInstace();
    EXPECT_TRUE(animal.NeedCCtor());
    // The recorded call still holds the old static instance, so the new one cannot happen to have
    // the same address.
    EXPECT_NE(*receiver, animal.staticInstance()) << "a fresh static instance";
    context.GetType("Kinds.Animal");
    EXPECT_EQ(context.calls.size(), 2u);
}

// Follows Invoke through its paths: virtual and direct calls, construction, and conversion of the
// returned value.
TEST_F(TypeCommonKestrumTest, InvokeDispatchesConstructsAndBindsResults) {
    RecordingContext context(loaded.env);
    HostObject puppy = object("Kinds.Puppy");
    auto speak = method("Kinds.Animal", "Speak");
    speak->Invoke(&context, puppy, {});
    // The fourth argument turns virtual dispatch off. It is on by default, as the call before
    // relies on.
    speak->Invoke(&context, puppy, {}, false);
    // The indexed reads that follow need both entries to exist.
    ASSERT_EQ(context.calls.size(), 2u);
    EXPECT_EQ(context.calls[0].type, "Kinds.Dog") << "virtual dispatch runs the override";
    EXPECT_EQ(context.calls[1].type, "Kinds.Animal") << "a non-virtual call runs the base";
    method("Kinds.Animal", "Move")->Invoke(&context, puppy, {});
    EXPECT_EQ(context.calls.back().type, "Kinds.Animal") << "Dog.Move hides, not overrides";

    auto ctor = method("Kinds.Dog", ".ctor");
    // A constructor called without a receiver creates an instance of its declaring type, runs on
    // it and returns it. Given an object, as below with puppy, it runs on that object and returns
    // the same one, which is what chained base constructors need.
    HostObject made = ctor->Invoke(&context, nullptr, {});
    ASSERT_TRUE(made.is<std::shared_ptr<Kestrum_Instance>>());
    EXPECT_EQ((*made.get<std::shared_ptr<Kestrum_Instance>>())->type(), &loaded.type("Kinds.Dog"));
    EXPECT_TRUE(context.calls.back().receiver.sameAs(made));
    EXPECT_TRUE(method("Kinds.Animal", ".ctor")->Invoke(&context, puppy, {}).sameAs(puppy))
        << "a base constructor runs on the given object";

    const NativeType& disposable = *loaded.env.nativeTypes().find("System.IDisposable");
    // This binding must be registered before Self is invoked, because it supplies the proxy text
    // expected below.
    loaded.env.RegCrossBind(std::make_shared<TextCrossBind>(disposable));
    HostObject shouter = object("Kinds.Shouter");
    // Both calls below get this same result from the context. Self hands it back as a proxy and
    // Plain hands it back untouched, so the conversion depends on the method and not on the value.
    context.result = shouter;
    EXPECT_EQ(*method("Kinds.Shouter", "Self")->Invoke(&context, shouter, {}).textValue(),
              "proxy of Kinds.Shouter");
    EXPECT_TRUE(method("Kinds.Shouter", "Plain")->Invoke(&context, shouter, {}).sameAs(shouter));

    try {
        // The override is chosen from the receiver's type, so a null receiver leaves nothing to
        // dispatch on; only the constructor path above accepts one.
        speak->Invoke(&context, nullptr, {});
        FAIL() << "a virtual call needs a receiver";
    } catch (const HostException& e) {
        EXPECT_EQ(e.kind(), HostErrorKind::NullReference);
    }
}

TEST_F(TypeCommonKestrumTest, InvokeFailuresAndTheDump) {
    auto speak = method("Kinds.Animal", "Speak");
    HostObject animal = object("Kinds.Animal");
    try {
        // With a null context Invoke falls back to the one active on this thread. None has been
        // created yet, so the call fails.
        speak->Invoke(nullptr, animal, {});
        FAIL();
    } catch (const HostException& e) {
        EXPECT_STREQ(e.what(), "这个线程上没有Kestrum:ThreadContext");
    }
    try {
        // The last argument asks for a dump when the call fails. The dump needs a context too, so
        // it fails in turn, and its error carries the original one as the inner exception.
        speak->Invoke(nullptr, animal, {}, true, true);
        FAIL();
    } catch (const HostException& e) {
        EXPECT_STREQ(e.what(), "当前线程没有创建ThreadContext,无法Dump");
        ASSERT_TRUE(e.inner());
        EXPECT_STREQ(e.inner()->what(), "这个线程上没有Kestrum:ThreadContext");
    }

    // Creating the context makes it the active one for this thread. It must come after the two
    // checks above, which depend on there being none.
    RecordingContext context(loaded.env);
    context.fail = true;
    EXPECT_THROW(speak->Invoke(nullptr, animal, {}, true, true), std::runtime_error)
        << "the active context is taken and the same failure passes on";
    // The dump goes to the error log before the original exception leaves Invoke.
    EXPECT_EQ(loaded.logger.errors.back(), "DUMP");

    Type_Common_Kestrum& type = loaded.type("Kinds.Animal");
    try {
        // The constructor itself rejects a null definition, so a wrapper without one never comes
        // into being.
        Method_Common_Kestrum(type, nullptr);
        FAIL();
    } catch (const HostException& e) {
        EXPECT_STREQ(e.what(), "not allow null method.");
    }
}

TEST_F(TypeCommonKestrumTest, DelegatesAreMadeOncePerMethodWrapper) {
    auto instance = loaded.instance("Kinds.Animal");
    // The two lookups return separate wrappers for the same method. The cache goes by wrapper, so
    // they do not share a delegate.
    auto speak = method("Kinds.Animal", "Speak");
    auto other = method("Kinds.Animal", "Speak");
    int made = 0;
    // The maker runs only when no delegate is cached. The running number makes each result
    // distinct, for example "delegate 1" and "delegate 2".
    auto maker = [&](const NativeType&, Kestrum_Instance&, IMethod&) {
        return HostObject::text("delegate " + std::to_string(++made));
    };
    const NativeType& type = loaded.env.nativeTypes().delegate();
    HostObject first = instance->GetDelegate(nullptr, type, speak, maker);
    EXPECT_TRUE(instance->GetDelegate(nullptr, type, speak, maker).sameAs(first));
    EXPECT_FALSE(instance->GetDelegate(nullptr, type, other, maker).sameAs(first));
    // Three requests led to two creations: the repeated request for speak was answered from the
    // cache.
    EXPECT_EQ(made, 2);
}
