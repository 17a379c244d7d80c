/*
 * Checks that a delegate bound to a component stops calling it once the component is destroyed,
 * and that delegates can be matched by what they are bound to. A skipped call returns a default
 * value and raises a global count, which the first test reads in place of the dead listener.
 */
#include "engine/core/Delegate.h"
#include "engine/ui/UIEvent.h"
#include "support/EngineTestFixture.h"

namespace {

using engine::Delegate;
using engine::DelegateSkips;

class Listener : public engine::Component {
  public:
    void heard() { ++calls; }
    int answer(int n) const { return n + 1; }
    int calls = 0;
};

class BoundDelegateTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The count is global, so without the reset, skips from an earlier test would spoil the
        // exact comparison with 2.
        DelegateSkips::reset();
        object = engine::GameObject::create("listener");
        listener = object->addComponent<Listener>();
    }
    engine::GameObject* object = nullptr;
    Listener* listener = nullptr;
};

TEST_F(BoundDelegateTest, ADestroyedComponentIsNeverCalledThroughAForgottenRegistration) {
    engine::UIEvent<> clicked;
    clicked.addListener(Delegate<void()>::bind(listener, &Listener::heard));
    auto answer =
        Delegate<int(int)>::bind(static_cast<const Listener*>(listener), &Listener::answer);
    int lambdaCalls = 0;
    clicked.addListener(Delegate<void()>::withKey(engine::DelegateKey::named(this, "lambda"),
                                                  [&] { ++lambdaCalls; }));
    clicked.invoke();
    EXPECT_EQ(listener->calls, 1);
    EXPECT_EQ(answer(1), 2);

    // Destroyed but not yet torn down, then gone for good: both skip.
    engine::Object::destroy(object);
    EXPECT_EQ(listener->calls, 1);
    // After this frame the listener pointer dangles, so the checks below read only the skip count,
    // the returned value and the lambda's counter.
    frame();
    clicked.invoke();
    EXPECT_EQ(answer(1), 0);
    EXPECT_EQ(DelegateSkips::count(), 2u);
    EXPECT_EQ(lambdaCalls, 2);  // lambdas are not bound to an object
}

TEST_F(BoundDelegateTest, KeysStayTheSameForFindingAndRemoving) {
    auto a = Delegate<void()>::bind(listener, &Listener::heard);
    auto b = Delegate<void()>::bind(listener, &Listener::heard);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.target(), listener);
    engine::UIEvent<> clicked;
    clicked.addListener(a);
    // Removing with b takes out a, because listeners are matched by equality and not by identity.
    clicked.removeListener(b);
    EXPECT_EQ(clicked.listenerCount(), 0u);
}

}  // namespace
