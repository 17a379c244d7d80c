/*
 * Checks the path between native callbacks and interpreted methods in both directions. Bound
 * registers callback types under Api, loads the Exec assembly and offers bind(), which makes a
 * delegate from a method of Exec.Callbacks and converts it to a std::function that native code can
 * call. The tests then cover how results are converted to the declared type, which tool serves
 * which delegate type, and how a delegate type's .ctor and Invoke behave when called as
 * interpreted code would. Refusals are expected as HostException, with the message or kind checked
 * where it matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/reflect/ClassBuilder.h"
#include "interp/host/Delegate_BindTool.h"
#include "interp/host/Delegate_Binder.h"
#include "interp/runtime/HostException.h"
#include "interp/runtime/NativeTypes.h"
#include "interp/runtime/RefFunc.h"
#include "interp/runtime/VBox.h"
#include "interp/runtime/ValueOnStack.h"
#include "tests/interp/KestrumFixture.h"

namespace kestrum {
namespace {

struct Limits {
    static bool AboveFive(int32_t v) { return v > 5; }
};

// The execution fixture with the callback types that native code declares.
class Bound : public Loaded {
  public:
    // The context is built on the base's environment before the module loads; the tests pass it to
    // Invoke explicitly.
    Bound() : Loaded(false), context(env) {
        registry.defineCallback<std::function<bool(int32_t)>>("IsBig", "Api");
        registry.defineCallback<std::function<uint16_t(int32_t)>>("Letter", "Api");
        registry.defineCallback<std::function<int32_t(int32_t, int32_t, int32_t, int32_t)>>(
            "Digits", "Api");
        registry.defineCallback<std::function<void(int32_t, int32_t, int32_t, int32_t, int32_t)>>(
            "Five", "Api");
        registry.defineCallback<std::function<bool(int32_t)>>("Swapped", "Api");
        registry.define<Limits>("Limits", "Api").method("AboveFive", &Limits::AboveFive);
        env.LoadModule(ilfixture::readFile(RPG_IL_EXEC));
    }
    const NativeType& callbackType(const std::string& name) {
        return *env.nativeTypes().find("Api." + name);
    }
    std::shared_ptr<IMethod> callback(const std::string& name) {
        // Takes the first method of that name, so a callback used here must not rely on a later
        // overload.
        return type("Exec.Callbacks").GetMethods(name).front();
    }
    template <typename F>
    F bind(const std::string& name) {
        // A null target suits the static methods of Exec.Callbacks. The delegate comes back as a
        // HostObject, and two conversions follow: to an engine value, then to the std::function
        // type that F names.
        HostObject made =
            Delegate_Binder::MakeDelegate(callbackType(name), nullptr, callback(name));
        return engine::reflect::ValueTraits<F>::from(env.nativeTypes().toValue(made), registry);
    }
    ThreadContext context;
};

TEST(DelegateBinder, NativeCallersGetTheDeclaredResultType) {
    Bound bound;
    auto isBig = bound.bind<std::function<bool(int32_t)>>("IsBig");
    EXPECT_TRUE(isBig(12));
    EXPECT_FALSE(isBig(3));
    auto letter = bound.bind<std::function<uint16_t(int32_t)>>("Letter");
    // The interpreted result must arrive as a 16-bit character: index 2 gives C, counting from A
    // at 0.
    EXPECT_EQ(letter(2), uint16_t(u'C'));
    auto digits = bound.bind<std::function<int32_t(int32_t, int32_t, int32_t, int32_t)>>("Digits");
    // Each argument lands in its own decimal digit, so swapping two of them would change the
    // number, for example to 1324.
    EXPECT_EQ(digits(1, 2, 3, 4), 1234) << "four arguments in order";
}

TEST(DelegateBinder, ResultsTakeTheDeclaredNumberType) {
    Bound bound;
    const NativeTypes& types = bound.env.nativeTypes();
    // Wraps a number in a VBox of the given type, the form in which interpreted code returns
    // numbers, as opposed to a plain HostObject number.
    auto boxOf = [](NumberType type, int32_t v) {
        std::shared_ptr<VBox> box = ValueOnStack::MakeVBox(type);
        box->SetDirect(HostObject(v));
        return HostObject(box);
    };
    struct Case {
        NumberType declared;
        HostObject result;
        HostObject expected;
    };
    // The source is an int32 or null while the declared type varies: 65 becomes the character A,
    // -1 keeps its sign when widened to 64 bits, and null stays null even where a bool is
    // declared.
    for (const Case& c :
         {Case{NumberType::BOOL, boxOf(NumberType::INT32, 1), HostObject(true)},
          Case{NumberType::CHAR, boxOf(NumberType::INT32, 65), HostObject(u'A')},
          Case{NumberType::BYTE, HostObject(int32_t(7)), HostObject(uint8_t(7))},
          Case{NumberType::FLOAT, boxOf(NumberType::INT32, 2), HostObject(2.0f)},
          Case{NumberType::INT64, boxOf(NumberType::INT32, -1), HostObject(int64_t(-1))},
          Case{NumberType::BOOL, HostObject(), HostObject()}}) {
        HostObject got = Delegate_Binder::ResultAs(*types.number(c.declared), c.result);
        // The data index is printed because two numbers of different types can have the same text.
        EXPECT_TRUE(got.sameAs(c.expected))
            << static_cast<int>(c.declared) << ": " << got.toText() << " " << got.data().index();
    }
    HostObject text = HostObject::text("kept");
    // A result that is no number passes through as the same object.
    EXPECT_TRUE(Delegate_Binder::ResultAs(types.string(), text).sameAs(text));
}

TEST(DelegateBinder, MoreThanFourParametersAreRefused) {
    Bound bound;
    try {
        // The method itself takes one argument, so the refusal comes from the five parameters of
        // the delegate type.
        Delegate_Binder::MakeDelegate(bound.callbackType("Five"), nullptr, bound.callback("IsBig"));
        FAIL();
    } catch (const HostException& e) {
        EXPECT_STREQ(e.what(), "还没有支持这么多参数的委托");
    }
}

TEST(DelegateBinder, ConstructingTheDelegateTypeBindsTheMethodPointerOnce) {
    Bound bound;
    ICLRType* type = bound.env.GetType(bound.callbackType("IsBig"));
    std::shared_ptr<IMethod> ctor = type->GetMethods(".ctor").front();
    // The arguments follow the order of a delegate constructor: first the target, null for a
    // static method, then the method pointer as a RefFunc.
    std::vector<HostObject> args{HostObject(),
                                 std::make_shared<RefFunc>(bound.callback("IsBig"), nullptr)};
    HostObject first = ctor->Invoke(&bound.context, nullptr, args);
    ASSERT_TRUE(first.is<std::shared_ptr<engine::Callable>>()) << first.toText();
    // Identity is checked, not equality: constructing twice over one static method must hand out
    // one delegate object.
    EXPECT_TRUE(first.sameAs(ctor->Invoke(&bound.context, nullptr, args)))
        << "the class keeps its static method's delegate";
    // A text in place of the method pointer must fail as an invalid cast, even though a delegate
    // for this type has already been made.
    args[1] = HostObject::text("no pointer");
    try {
        ctor->Invoke(&bound.context, nullptr, args);
        FAIL();
    } catch (const HostException& e) {
        EXPECT_EQ(e.kind(), HostErrorKind::InvalidCast);
    }
}

TEST(DelegateBinder, EachDelegateTypeGetsOneToolOfItsShape) {
    Bound bound;
    const NativeType& isBig = bound.callbackType("IsBig");
    // Tools are compared by pointer, so the second lookup must return the very same object.
    auto tool = Delegate_Binder::GetBindTool(isBig);
    EXPECT_EQ(Delegate_Binder::GetBindTool(isBig), tool) << "chosen once, then found again";
    EXPECT_NE(Delegate_Binder::GetBindTool(bound.callbackType("Digits")), tool);
    HostObject made = Delegate_Binder::MakeDelegate(isBig, nullptr, bound.callback("IsBig"));
    EXPECT_EQ(bound.env.nativeTypes().typeOf(made), &isBig) << "the delegate keeps its type";

    // A tool of another shape entered for a type refuses to make its delegates.
    const NativeType& swapped = bound.callbackType("Swapped");
    // Swapped has the same signature as IsBig, so replacing its tool tests the mismatch without
    // disturbing the entry for IsBig.
    Delegate_Binder::RegBind(swapped, std::make_shared<Delegate_BindTool>(0));
    try {
        Delegate_Binder::MakeDelegate(swapped, nullptr, bound.callback("IsBig"));
        FAIL();
    } catch (const HostException& e) {
        EXPECT_EQ(e.kind(), HostErrorKind::Argument);
    }
}

TEST(DelegateBinder, ConstructingOverANativeMethodBindsTheNativeMethod) {
    Bound bound;
    ICLRType* type = bound.env.GetType(bound.callbackType("IsBig"));
    std::shared_ptr<IMethod> ctor = type->GetMethods(".ctor").front();
    std::shared_ptr<IMethod> native =
        bound.env.GetType("Api.Limits")->GetMethods("AboveFive").front();
    std::vector<HostObject> args{HostObject(), std::make_shared<RefFunc>(native, nullptr)};
    HostObject made = ctor->Invoke(&bound.context, nullptr, args);
    // Converting to a std::function and calling it shows that the delegate really reaches the
    // native method and not just that it was built.
    auto aboveFive = engine::reflect::ValueTraits<std::function<bool(int32_t)>>::from(
        bound.env.nativeTypes().toValue(made), bound.registry);
    EXPECT_TRUE(aboveFive(6));
    // The comparison in AboveFive is strict, so 5 is the nearest argument that must give false.
    EXPECT_FALSE(aboveFive(5));
    EXPECT_EQ(bound.env.nativeTypes().typeOf(made), &bound.callbackType("IsBig"));

    args[1] = std::make_shared<RefFunc>(
        bound.env.GetType("Api.Limits")->GetMethods("AboveFive").front(), nullptr);
    ICLRType* digits = bound.env.GetType(bound.callbackType("Digits"));
    // AboveFive takes one int and returns bool, while Digits takes four ints and returns an int,
    // so the constructor has to refuse.
    EXPECT_THROW(digits->GetMethods(".ctor").front()->Invoke(&bound.context, nullptr, args),
                 HostException)
        << "a delegate type of another shape";
}

TEST(DelegateBinder, InvokeCallsNativeFunctionsAndInterpretedDelegatesAlike) {
    Bound bound;
    const NativeTypes& types = bound.env.nativeTypes();
    std::shared_ptr<IMethod> invoke =
        bound.env.GetType(bound.callbackType("IsBig"))->GetMethods("Invoke").front();
    std::function<bool(int32_t)> native = [](int32_t v) { return v == 4; };
    // The native function goes through the engine value and back under the IsBig type, so Invoke
    // receives it in the form that a native callback has inside the interpreter.
    HostObject fromNative = types.fromValue(
        engine::reflect::ValueTraits<std::function<bool(int32_t)>>::to(native, bound.registry),
        bound.callbackType("IsBig"));
    HostObject interpreted = Delegate_Binder::MakeDelegate(bound.callbackType("IsBig"), nullptr,
                                                           bound.callback("IsBig"));
    struct Case {
        const char* name;
        HostObject* target;
        int32_t arg;
        bool expected;
    };
    for (const Case& c :
         {Case{"native", &fromNative, 4, true}, Case{"native", &fromNative, 5, false},
          Case{"interpreted", &interpreted, 11, true},
          Case{"interpreted", &interpreted, 2, false}}) {
        // Built anew for each case, so nothing an earlier call did to its arguments can reach the
        // next one.
        std::vector<HostObject> args{HostObject(c.arg)};
        HostObject got = invoke->Invoke(&bound.context, *c.target, args);
        EXPECT_TRUE(got.sameAs(HostObject(c.expected)))
            << c.name << " " << c.arg << " " << got.toText();
    }
    std::vector<HostObject> args{HostObject(int32_t(1))};
    // Invoke has no delegate to call here, and the failure must surface as a HostException.
    EXPECT_THROW(invoke->Invoke(&bound.context, nullptr, args), HostException);
}

}  // namespace
}  // namespace kestrum
