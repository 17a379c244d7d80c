/*
 * Checks that text messages addressed by object name and operation name reach the handlers which
 * components register. A send from the test's own thread is delivered before it returns, while one
 * from another thread is held until the next frame. Messages without a matching object or
 * operation are logged and dropped.
 */
#include "support/EngineTestFixture.h"

using engine::GameObject;
using engine::Messenger;

namespace {

class Receiver : public engine::Component {
  public:
    std::vector<std::string> received;

  protected:
    void Awake() override {
        // Registering in Awake makes the handler ready as soon as addComponent returns.
        registerOperation("OnLogin", [this](const std::string& text) { received.push_back(text); });
    }
};

}  // namespace

class MessengerTest : public EngineTest {};

TEST_F(MessengerTest, DeliversToEveryHandlerOfTheNamedObject) {
    GameObject* target = GameObject::create("SDKCallback");
    auto* first = target->addComponent<Receiver>();
    auto* second = target->addComponent<Receiver>();
    Messenger::send("SDKCallback", "OnLogin", "token=1");
    // A send without text still calls the handlers, with an empty string.
    Messenger::send("SDKCallback", "OnLogin");
    EXPECT_EQ(first->received, (std::vector<std::string>{"token=1", ""}));
    EXPECT_EQ(second->received, first->received);
}

TEST_F(MessengerTest, UnknownObjectsAndOperationsAreLoggedAndDropped) {
    GameObject::create("SDKCallback")->addComponent<Receiver>();
    Messenger::send("Nobody", "OnLogin", "x");
    Messenger::send("SDKCallback", "OnPay", "x");
    EXPECT_TRUE(logged("no object named Nobody"));
    EXPECT_TRUE(logged("does not handle it"));
}

TEST_F(MessengerTest, OtherThreadsWaitForTheNextFrame) {
    auto* receiver = GameObject::create("SDKCallback")->addComponent<Receiver>();
    // The join ensures the send is complete before the receiver is checked.
    std::thread([] { Messenger::send("SDKCallback", "OnLogin", "from java"); }).join();
    EXPECT_TRUE(receiver->received.empty());
    frame();
    EXPECT_EQ(receiver->received, (std::vector<std::string>{"from java"}));
}
