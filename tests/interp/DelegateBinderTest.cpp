#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/reflect/ClassBuilder.h"
#include "interp/Delegate_Binder.h"
#include "interp/HostException.h"
#include "interp/NativeTypes.h"
#include "interp/RefFunc.h"
#include "interp/VBox.h"
#include "interp/ValueOnStack.h"
#include "tests/interp/KestrumFixture.h"

namespace kestrum {
namespace {

// The execution fixture with the callback types that native code declares.
class Bound : public Loaded {
  public:
    Bound() : Loaded(false), context(env) {
        registry.defineCallback<std::function<bool(int32_t)>>("IsBig", "Api");
        registry.defineCallback<std::function<uint16_t(int32_t)>>("Letter", "Api");
        registry.defineCallback<std::function<int32_t(int32_t, int32_t, int32_t, int32_t)>>(
            "Digits", "Api");
        registry.defineCallback<std::function<void(int32_t, int32_t, int32_t, int32_t, int32_t)>>(
            "Five", "Api");
        env.LoadModule(ilfixture::readFile(RPG_IL_EXEC));
    }
    const NativeType& callbackType(const std::string& name) {
        return *env.nativeTypes().find("Api." + name);
    }
    std::shared_ptr<IMethod> callback(const std::string& name) {
        return type("Exec.Callbacks").GetMethods(name).front();
    }
    template <typename F>
    F bind(const std::string& name) {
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
    EXPECT_EQ(letter(2), uint16_t(u'C'));
    auto digits = bound.bind<std::function<int32_t(int32_t, int32_t, int32_t, int32_t)>>("Digits");
    EXPECT_EQ(digits(1, 2, 3, 4), 1234) << "four arguments in order";
}

TEST(DelegateBinder, ResultsTakeTheDeclaredNumberType) {
    Bound bound;
    const NativeTypes& types = bound.env.nativeTypes();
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
    for (const Case& c :
         {Case{NumberType::BOOL, boxOf(NumberType::INT32, 1), HostObject(true)},
          Case{NumberType::CHAR, boxOf(NumberType::INT32, 65), HostObject(u'A')},
          Case{NumberType::BYTE, HostObject(int32_t(7)), HostObject(uint8_t(7))},
          Case{NumberType::FLOAT, boxOf(NumberType::INT32, 2), HostObject(2.0f)},
          Case{NumberType::INT64, boxOf(NumberType::INT32, -1), HostObject(int64_t(-1))},
          Case{NumberType::BOOL, HostObject(), HostObject()}}) {
        HostObject got = Delegate_Binder::ResultAs(*types.number(c.declared), c.result);
        EXPECT_TRUE(got.sameAs(c.expected))
            << static_cast<int>(c.declared) << ": " << got.toText() << " " << got.data().index();
    }
    HostObject text = HostObject::text("kept");
    EXPECT_TRUE(Delegate_Binder::ResultAs(types.string(), text).sameAs(text));
}

TEST(DelegateBinder, MoreThanFourParametersAreRefused) {
    Bound bound;
    try {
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
    std::vector<HostObject> args{HostObject(),
                                 std::make_shared<RefFunc>(bound.callback("IsBig"), nullptr)};
    HostObject first = ctor->Invoke(&bound.context, nullptr, args);
    ASSERT_TRUE(first.is<std::shared_ptr<engine::Callable>>()) << first.toText();
    EXPECT_TRUE(first.sameAs(ctor->Invoke(&bound.context, nullptr, args)))
        << "the class keeps its static method's delegate";
    args[1] = HostObject::text("no pointer");
    try {
        ctor->Invoke(&bound.context, nullptr, args);
        FAIL();
    } catch (const HostException& e) {
        EXPECT_EQ(e.kind(), HostErrorKind::InvalidCast);
    }
}

}  // namespace
}  // namespace kestrum
