#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/java/DesktopJavaSide.h"
#include "engine/java/JavaBridge.h"
#include "engine/java/JavaException.h"
#include "engine/java/JavaSide.h"
#include "support/EngineTestFixture.h"

using engine::JavaArgs;
using engine::JavaBridge;
using engine::JavaException;
using engine::JavaRef;
using engine::JavaValue;

namespace {

// Writes text as [x] and a list as {a;b;}, so {"a", "b"} becomes "{a;b;}". Arguments of other
// kinds add nothing to the result.
std::string describe(const JavaArgs& args) {
    std::string out;
    for (const auto& a : args) {
        if (const auto* s = std::get_if<std::string>(&a)) out += "[" + *s + "]";
        if (const auto* list = std::get_if<std::vector<std::string>>(&a)) {
            out += "{";
            for (const auto& s : *list) out += s + ";";
            out += "}";
        }
    }
    return out;
}

// Records every call and answers from a table; the activity reports back to "SDKInterface".
class FakeJava : public engine::JavaSide {
  public:
    JavaValue call(const JavaRef& target, std::string_view className, std::string_view method,
                   const JavaArgs& args) override {
        // A null target means a static call and is recorded under its class name; a call on an
        // object is recorded as "activity." whatever its class. Recording comes before the throw
        // below, so a crashing call is listed too.
        calls.push_back((target.isNull() ? std::string(className) + "." : "activity.") +
                        std::string(method) + describe(args));
        if (method == "Crash") throw JavaException("java.lang.IllegalStateException: boom");
        if (method == "Login") {
            // The first argument names the game object that gets the answer. A missing argument or
            // one that is not text throws here instead of sending to nowhere.
            JavaBridge::sendMessage(std::get<std::string>(args.at(0)), "OnAuthLogin",
                                    "account=7&token=t");
        }
        if (method == "IsInitSuccess") return true;
        if (method == "GetCustomHeadVersion") return 3;
        if (method == "GetPlatformName") return std::string("fake");
        if (method == "GetNothing") return {};
        return {};
    }
    std::int64_t methodId(std::string_view className, std::string_view method) override {
        // Thrown before the probe is recorded, so a failed lookup leaves no entry in calls.
        if (method == "Pay") throw JavaException("java.lang.NoSuchMethodError: Pay");
        calls.push_back("probe " + std::string(className) + "." + std::string(method));
        // The length of the name serves as the id, which makes it predictable: "Login" gives 5.
        return static_cast<std::int64_t>(method.size());
    }
    JavaValue getField(const JavaRef&, std::string_view, std::string_view field) override {
        // The bridge finds the activity through this field; for any other field the fake answers
        // with an empty value.
        if (field == "currentActivity") return JavaRef{"FakeActivity", 9};
        return {};
    }
    void setField(const JavaRef&, std::string_view, std::string_view, const JavaValue&) override {}

    std::vector<std::string> calls;
};

class Sdk : public engine::Component {
  public:
    Sdk() {
        for (const char* op : {"OnAuthLogin", "OnSDKInitSuccess", "OnLogoutSuccess", "OnPayFail",
                               "OnCancelChoose"}) {
            // op is captured as a pointer, which stays valid because it points to a string
            // literal. Each message is stored as name(text), for example "OnLogoutSuccess()" for
            // an empty text.
            registerOperation(op, [this, op](const std::string& text) {
                received.push_back(std::string(op) + "(" + text + ")");
            });
        }
    }
    std::vector<std::string> received;
};

class JavaBridgeTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The object's name is the address that sendMessage() uses, so it must match the name
        // passed by the tests.
        sdk = engine::GameObject::create("SDKInterface")->addComponent<Sdk>();
    }
    void TearDown() override {
        // The installed side is static; without the reset, a fake from one test would answer in
        // the next.
        JavaBridge::reset();
        EngineTest::TearDown();
    }
    Sdk* sdk = nullptr;
};

}  // namespace

TEST_F(JavaBridgeTest, FakeJavaSideCallChainAndAMessageBack) {
    auto fake = std::make_shared<FakeJava>();
    JavaBridge::install(fake);
    ASSERT_TRUE(JavaBridge::isAndroid());
    auto activity = JavaBridge::currentActivity();
    ASSERT_FALSE(activity.isNull());
    EXPECT_EQ(activity.className(), "FakeActivity");

    EXPECT_TRUE(activity.callBool("IsInitSuccess"));
    EXPECT_EQ(activity.callInt("GetCustomHeadVersion"), 3);
    EXPECT_EQ(activity.callString("GetPlatformName"), "fake");
    // An empty Java answer to a text call comes back as no value, which callers can tell apart
    // from an empty string.
    EXPECT_FALSE(activity.callString("GetNothing").has_value());
    activity.call("SubmitExtraData", {std::vector<std::string>{"a", "b"}});
    JavaBridge::javaClass("com.example.Tools").call("Ping", {std::string("x")});
    activity.call("Login", {std::string("SDKInterface")});
    EXPECT_TRUE(sdk->received.empty());  // answers arrive at the end of the frame
    frame();
    EXPECT_EQ(sdk->received, std::vector<std::string>{"OnAuthLogin(account=7&token=t)"});
    // The complete record in call order. Fetching the activity is not in it, because that goes
    // through getField(), which records nothing.
    EXPECT_EQ(fake->calls, (std::vector<std::string>{
                               "activity.IsInitSuccess", "activity.GetCustomHeadVersion",
                               "activity.GetPlatformName", "activity.GetNothing",
                               "activity.SubmitExtraData{a;b;}", "com.example.Tools.Ping[x]",
                               "activity.Login[SDKInterface]"}));
}

TEST_F(JavaBridgeTest, JavaExceptionsProbesAndWrongResultsAreCatchable) {
    JavaBridge::install(std::make_shared<FakeJava>());
    auto activity = JavaBridge::currentActivity();
    try {
        activity.call("Crash");
        FAIL() << "no exception";
    } catch (const JavaException& e) {
        EXPECT_EQ(std::string(e.what()), "java.lang.IllegalStateException: boom");
    }
    EXPECT_EQ(activity.methodId("Login"), 5);
    EXPECT_THROW(activity.methodId("Pay"), JavaException);
    // The fake answers true; the bridge refuses to turn a boolean into a number.
    EXPECT_THROW(activity.callInt("IsInitSuccess"), JavaException);  // a boolean answer
    // A default JavaObject refers to nothing, so a call on it throws.
    EXPECT_THROW(engine::JavaObject().call("Login"), JavaException);
}

TEST_F(JavaBridgeTest, OffAndroidThereIsNoActivity) {
    engine::Application::setPlatform(engine::Platform::Windows);
    EXPECT_FALSE(JavaBridge::isAndroid());
    EXPECT_TRUE(JavaBridge::currentActivity().isNull());
}

TEST_F(JavaBridgeTest, DesktopStandInAnswersAsAChannelSdk) {
    // No side is installed in this test, so the bridge's own desktop side answers.
    auto activity = JavaBridge::currentActivity();
    ASSERT_FALSE(activity.isNull());
    EXPECT_TRUE(activity.callBool("IsInitSuccess"));
    EXPECT_TRUE(activity.callBool("IsSupportLogout"));
    EXPECT_FALSE(activity.callBool("IsSupportExit"));
    EXPECT_EQ(activity.callInt("GetCustomHeadVersion"), 0);
    EXPECT_GT(activity.methodId("Login"), 0);
    EXPECT_THROW(activity.methodId("NoSuchThing"), JavaException);
    EXPECT_THROW(activity.call("NoSuchThing"), JavaException);

    activity.call("ReInitSDK", {std::string("SDKInterface")});
    activity.call("Login", {std::string("SDKInterface")});
    // Pay and Logout name no receiver, yet their answers are expected at the same object as those
    // of the calls before them.
    activity.call("Pay", {std::vector<std::string>{"order", "6"}});
    activity.call("Logout");
    activity.call("ChooseCustomHead", {std::string("/tmp/head.jpg"), std::string("SDKInterface")});
    frame();
    // Five calls give five messages, in the order of the calls.
    ASSERT_EQ(sdk->received.size(), 5u);
    EXPECT_EQ(sdk->received[0], "OnSDKInitSuccess()");
    // rfind with position 0 looks only at the start of the text, so this is a test for a prefix.
    EXPECT_EQ(sdk->received[1].rfind("OnAuthLogin(account=desktop&token=", 0), 0u);
    // Only the token's length is checked: 35 characters for the fixed text plus 32 for the token
    // make 67.
    EXPECT_EQ(sdk->received[1].size(),
              std::string("OnAuthLogin(account=desktop&token=)").size() + 32);
    EXPECT_EQ(sdk->received[2].rfind("OnPayFail(", 0), 0u);
    EXPECT_EQ(sdk->received[3], "OnLogoutSuccess()");
    EXPECT_EQ(sdk->received[4], "OnCancelChoose()");

    // The brightness road: a runnable on the UI thread, the window's attributes and a field.
    bool ran = false;
    // The runnable has finished by the time the call returns, because ran is checked without a
    // frame in between. That also makes capturing locals by reference sound here.
    activity.call("runOnUiThread", {engine::JavaRunnable([&] {
                      auto window = activity.callObject("getWindow");
                      auto attributes = window.callObject("getAttributes");
                      attributes.setField("screenBrightness", 0.5f);
                      window.call("setAttributes", {attributes.ref()});
                      // Exact comparison works because 0.5 has an exact float form; std::get
                      // throws if the field came back as another type.
                      EXPECT_EQ(std::get<float>(attributes.getField("screenBrightness")), 0.5f);
                      ran = true;
                  })});
    EXPECT_TRUE(ran);
}

TEST_F(JavaBridgeTest, MessagesFromAnotherThreadArriveInTheNextFrame) {
    // After the join the message has certainly been sent, so the empty list shows that it waits
    // for the frame.
    std::thread([] { JavaBridge::sendMessage("SDKInterface", "OnLogoutSuccess"); }).join();
    EXPECT_TRUE(sdk->received.empty());
    frame();
    EXPECT_EQ(sdk->received, std::vector<std::string>{"OnLogoutSuccess()"});
}
