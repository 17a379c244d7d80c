/*
 * Checks the proxies that let native code use interpreted objects through IEnumerable, IEnumerator
 * and IDisposable. A test creates an interpreted instance, has the environment's binding wrap it,
 * and calls the proxy's native methods. The RecordingContext stands in for execution: it returns
 * the answers a test has set and records each method and receiver, which shows what implementation
 * a proxy chose. The last test makes the crossing through native interface methods instead.
 */
#include <gtest/gtest.h>

#include "interp/host/CrossBind_IDisposable.h"
#include "interp/metadata/IlTypeDef.h"
#include "interp/runtime/Base_IDisposable.h"
#include "interp/runtime/Base_IEnumerable.h"
#include "interp/runtime/Base_IEnumerator.h"
#include "interp/runtime/HostException.h"
#include "interp/runtime/VBox.h"
#include "tests/interp/KestrumFixture.h"

using namespace kestrum;

namespace {

// Holds one loaded environment and one recording context for a test, with helpers to make proxies
// and to view them as their concrete class.
class CrossBindTest : public ::testing::Test {
  protected:
    const NativeType& native(const char* name) { return *loaded.env.nativeTypes().find(name); }
    // The compiler's iterator class behind Iterators.Count.
    Type_Common_Kestrum& iterator() {
        // The compiler makes up the nested class's name but keeps the method's name inside it, so
        // a search for "Count" finds it.
        for (const IlTypeDef* nested : loaded.type("Kinds.Iterators").type_Kestrum().nestedTypes())
            if (nested->name().find("Count") != std::string::npos)
                return loaded.type(nested->fullName());
        throw std::runtime_error("no iterator class");
    }
    // The object must hold an interpreted instance, since that is what the binding wraps.
    HostObject cross(const char* interfaceName, const HostObject& object) {
        auto& inst = **object.get<std::shared_ptr<Kestrum_Instance>>();
        return loaded.env.GetCrossBind(native(interfaceName))->CreateBind(inst);
    }
    // Casting to a reference makes a proxy of the wrong class throw std::bad_cast instead of
    // giving a null pointer.
    template <typename Proxy>
    Proxy& as(const HostObject& proxy) {
        return dynamic_cast<Proxy&>(**proxy.get<std::shared_ptr<CrossBindProxy>>());
    }
    // Wraps a bool in the box that MoveNext's proxy expects from an interpreted method; a result
    // in another form is refused.
    static HostObject boxed(bool value) {
        auto box = std::make_shared<VBox>(VBox::stackKindOf(NumberType::BOOL), NumberType::BOOL);
        box->SetDirect(HostObject(value));
        return HostObject(box);
    }

    // Must come before the context, which is built on its environment.
    Loaded loaded;
    RecordingContext context{loaded.env};
};

}  // namespace

TEST_F(CrossBindTest, TheEnvironmentBindsTheThreeInterfaces) {
    for (const char* name : {"System.Collections.IEnumerable", "System.Collections.IEnumerator",
                             "System.IDisposable"}) {
        ICrossBind* bind = loaded.env.GetCrossBind(native(name));
        ASSERT_NE(bind, nullptr) << name;
        // Compares addresses: the binding must refer to the environment's own type object, not to
        // an equal one.
        EXPECT_EQ(bind->Type(), &native(name));
    }
}

TEST_F(CrossBindTest, EnumeratorProxyStepsReadsAndResets) {
    Type_Common_Kestrum& type = iterator();
    HostObject it = type.InitObj();
    HostObject proxy = cross("System.Collections.IEnumerator", it);
    EXPECT_FALSE(cross("System.Collections.IEnumerator", it).sameAs(proxy))
        << "a new proxy on every crossing";
    EXPECT_TRUE(native("System.Collections.IEnumerator").isInstance(proxy));
    auto& enumerator = as<Base_IEnumerator>(proxy);

    // Sets what the context returns for this method name, so the iterator's state does not matter.
    context.answers["MoveNext"] = boxed(true);
    EXPECT_TRUE(enumerator.MoveNext());
    context.answers["MoveNext"] = boxed(false);
    EXPECT_FALSE(enumerator.MoveNext());

    // An iterator class can implement the getter for more than one interface. The loop keeps the
    // last match, the one the proxy is expected to call.
    std::string lastCurrent;
    for (const std::string& name : type.GetMethodNames())
        if (name.ends_with("get_Current")) lastCurrent = name;
    // Used for methods without an entry in answers, here the getter.
    context.result = int32_t(2);
    EXPECT_TRUE(enumerator.Current().sameAs(int32_t(2))) << "the element as the method gives it";
    EXPECT_EQ(context.calls.back().method, lastCurrent) << "the read listed last";
    enumerator.Reset();
    EXPECT_TRUE(context.calls.back().method.ends_with("Reset")) << "a public Reset serves too";
    EXPECT_TRUE(context.calls.back().receiver.sameAs(it));

    // Text is not a boxed bool, so the proxy throws instead of treating it as the end of the
    // sequence.
    context.answers["MoveNext"] = HostObject::text("no box");
    EXPECT_THROW(enumerator.MoveNext(), HostException);
}

TEST_F(CrossBindTest, EnumerableAndDisposableProxiesCallTheImplementations) {
    HostObject it = iterator().InitObj();
    // GetEnumerator will return the bare interpreted iterator, which the proxy has to wrap before
    // native code gets it.
    context.result = it;
    HostObject enumerator =
        as<Base_IEnumerable>(cross("System.Collections.IEnumerable", it)).GetEnumerator();
    EXPECT_EQ(context.calls.back().method, "System.Collections.IEnumerable.GetEnumerator");
    ASSERT_TRUE(enumerator.is<std::shared_ptr<CrossBindProxy>>())
        << "the interpreted enumerator arrives as a native one";
    // The new proxy must stand for the iterator that was returned.
    EXPECT_TRUE(as<Base_IEnumerator>(enumerator).inst().type() == &iterator());

    HostObject bag = loaded.type("Kinds.Bag").InitObj();
    as<Base_IEnumerable>(cross("System.Collections.IEnumerable", bag)).GetEnumerator();
    EXPECT_EQ(context.calls.back().method, "GetEnumerator") << "a public implementation serves";
    // A result that cannot serve as an enumerator becomes null, not a failure.
    context.result = HostObject::text("not an enumerator");
    EXPECT_TRUE(as<Base_IEnumerable>(cross("System.Collections.IEnumerable", bag))
                    .GetEnumerator()
                    .isNull());

    HostObject shouter = loaded.type("Kinds.Shouter").InitObj();
    as<Base_IDisposable>(cross("System.IDisposable", shouter)).Dispose();
    EXPECT_EQ(context.calls.back().method, "Dispose");
    // Making the proxy for this class works; the missing method is noticed when Dispose is called.
    HostObject animal = loaded.type("Kinds.Animal").InitObj();
    EXPECT_THROW(as<Base_IDisposable>(cross("System.IDisposable", animal)).Dispose(), HostException)
        << "a class without the method";
}

// A native interface method called on an interpreted object reaches the object through a new
// proxy of the interface's binding; a binding of its own shows each crossing.
TEST_F(CrossBindTest, NativeInterfaceMethodsOnInterpretedObjectsGoThroughAProxy) {
    HostObject it = iterator().InitObj();
    std::shared_ptr<IMethod> moveNext =
        loaded.native("System.Collections.IEnumerator")->GetMethods("MoveNext").at(0);
    context.answers["MoveNext"] = boxed(true);
    // The caller passes the interpreted object itself and gets a plain bool back, so both the
    // proxy and the unboxing stay hidden.
    EXPECT_TRUE(moveNext->Invoke(&context, it, {}).sameAs(HostObject(true)));
    ASSERT_FALSE(context.calls.empty());
    EXPECT_TRUE(context.calls.back().method.ends_with("MoveNext"));
    EXPECT_TRUE(context.calls.back().receiver.sameAs(it));

    // Counts the proxies made and leaves the wrapping to the real binding.
    struct CountingBind : CrossBind_IDisposable {
        using CrossBind_IDisposable::CrossBind_IDisposable;
        int made = 0;
        HostObject CreateBind(Kestrum_Instance& inst) override {
            ++made;
            return CrossBind_IDisposable::CreateBind(inst);
        }
    };
    auto counting = std::make_shared<CountingBind>(loaded.env.nativeTypes());
    // The environment already has a binding for this interface; the count below shows that the new
    // one takes its place.
    loaded.env.RegCrossBind(counting);
    HostObject shouter = loaded.type("Kinds.Shouter").InitObj();
    std::shared_ptr<IMethod> dispose =
        loaded.native("System.IDisposable")->GetMethods("Dispose").at(0);
    dispose->Invoke(&context, shouter, {});
    // Crossing does not depend on the context argument: a null one still leads to a second proxy.
    dispose->Invoke(nullptr, shouter, {}, false);
    EXPECT_EQ(counting->made, 2) << "a fresh proxy for every call";
    EXPECT_EQ(context.calls.back().method, "Dispose");
    EXPECT_TRUE(context.calls.back().receiver.sameAs(shouter));

    // An object that does not stand for the declaring type goes as itself.
    HostObject animal = loaded.type("Kinds.Animal").InitObj();
    EXPECT_THROW(dispose->Invoke(&context, animal, {}), std::exception);
    // Still 2, so the failed call made no proxy.
    EXPECT_EQ(counting->made, 2);
}
