/*
 * Checks calls to named operations that a component schedules for later, once or repeatedly. The
 * component registers its operations in Awake, and each run writes its name and the frame number
 * into a list owned by the fixture, which the tests compare after running frames of fixed length.
 */
#include "support/EngineTestFixture.h"

using engine::GameObject;

namespace {

class Caller : public engine::Component {
  public:
    explicit Caller(std::vector<std::string>* journal) : calls(*journal) {}
    // Kept by the test, so it can be read after the component is gone.
    std::vector<std::string>& calls;

  protected:
    void Awake() override {
        for (const char* name : {"Tick", "Once", "Other"}) {
            // The captured name is a pointer to a string literal, so it stays valid for as long as
            // the operation is registered.
            registerOperation(name, [this, name] {
                calls.push_back(name + std::string("@") +
                                std::to_string(engine::Time::frameCount()));
            });
        }
    }
};

}  // namespace

class DelayedCallTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        caller = GameObject::create("C")->addComponent<Caller>(&calls);
    }
    std::vector<std::string> calls;
    Caller* caller = nullptr;
    // Frames of 0.1 s keep the arithmetic plain.
    void tenth(int count) {
        for (int i = 0; i < count; ++i) frame(0.1);
    }
};

TEST_F(DelayedCallTest, OnceAndRepeatedOnScaledTime) {
    caller->invoke("Once", 0.25);
    caller->invokeRepeating("Tick", 0.1, 0.2);
    tenth(6);
    // Frame 3 reaches 0.3 s and runs both Once, due at 0.25, and Tick, due at 0.1 + 0.2. The next
    // Tick is due at 0.7, so it is still pending after six frames.
    EXPECT_EQ(calls, (std::vector<std::string>{"Tick@1", "Once@3", "Tick@3", "Tick@5"}));
    EXPECT_FALSE(caller->isInvoking("Once"));
    EXPECT_TRUE(caller->isInvoking("Tick"));
}

TEST_F(DelayedCallTest, CancelByNameOrAll) {
    caller->invokeRepeating("Tick", 0, 0.1);
    caller->invoke("Other", 0.3);
    tenth(1);
    caller->cancelInvoke("Tick");
    EXPECT_TRUE(caller->isInvoking("Other"));
    tenth(1);
    // Two frames make 0.2 s, so Other, due at 0.3, is dropped before its turn.
    caller->cancelInvoke();
    tenth(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"Tick@1"}));
}

TEST_F(DelayedCallTest, EndsWithItsComponentAndUnknownNamesAreDropped) {
    caller->invokeRepeating("Tick", 0.1, 0.1);
    caller->invoke("Missing", 0.1);
    tenth(1);
    EXPECT_TRUE(logged("no operation Missing"));
    engine::Object::destroy(caller);
    tenth(3);
    // The component is already passed over in the first frame after destroy, so only the Tick from
    // before remains.
    EXPECT_EQ(calls.size(), 1u);
}
