/*
 * Drives the SDK adapter from both ends: Java messages go to the object named SDKInterface, and
 * game calls go through the facade or the adapter itself. Effects are read back from the fixture's
 * records: calls and probed for the fake activity, events for the scripts, screen for panels and
 * scene loads. A test first adjusts the fake or the platform, then calls initAs, then clears what
 * start-up recorded, then acts and compares. Tests that run several editions destroy the SDK
 * object and reset the facade between passes, because a second Init keeps the first adapter.
 */
#include <set>

#include "core/MsgUtil.h"
#include "engine/java/DesktopJavaSide.h"
#include "engine/platform/Application.h"
#include "sdk/SdkFixture.h"

namespace {

// Compares whole lines, so extra text before or after makes it fail; mentions() is the looser
// check that accepts a part of a line.
bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TipDialog* openDialog() {
    auto* object = engine::GameObject::find("UIRoot/TipDialog");
    return object ? object->getComponent<TipDialog>() : nullptr;
}

bool mentions(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(part) != std::string::npos;
    });
}

}  // namespace

class SDKBaseTest : public SdkTest {
  protected:
    // The frame after the message lets its handler run, so a test can check the effects as soon as
    // this returns.
    void send(const std::string& operation, const std::string& text = {}) {
        engine::JavaBridge::sendMessage("SDKInterface", operation, text);
        frame();
    }
};

TEST_F(SDKBaseTest, StartUpProbesTheActivitysMethodsInOrder) {
    LogCapture log;
    initAs("ko");
    // Comparing the whole vector fixes the order and also fails on an extra or repeated lookup.
    EXPECT_EQ(activity->probed,
              (std::vector<std::string>{"Login", "IsInitSuccess", "ReInitSDK", "ChangeUser",
                                        "UserCenter", "IsSupportExit", "Exit", "Logout",
                                        "SubmitExtraData", "IsSupportLogout", "ChooseCustomHead",
                                        "Pay", "GetCustomHeadVersion"}));
    EXPECT_TRUE(has(log.lines, "获得函数Login1"));
    EXPECT_FALSE(SDKInterface::sdkScript->jo.isNull());
}

TEST_F(SDKBaseTest, AMissingMethodEndsTheProbeWithAnErrorAndTheAdapterWorksOn) {
    // Must be set before initAs, since the probe runs during Init. The fake throws before it notes
    // the name, so UserCenter itself is absent from the expected list and the four names before it
    // remain.
    activity->missing = {"UserCenter"};
    LogCapture log;
    initAs("ko");
    EXPECT_EQ(activity->probed,
              (std::vector<std::string>{"Login", "IsInitSuccess", "ReInitSDK", "ChangeUser"}));
    EXPECT_TRUE(mentions(log.errors, "NoSuchMethodError: UserCenter"));
    EXPECT_TRUE(SDKInterface::IsSDKInit);
}

TEST_F(SDKBaseTest, TheTestEditionIsNotProbed) {
    initAs("test");
    EXPECT_TRUE(activity->probed.empty());
}

TEST_F(SDKBaseTest, OffAndroidNothingReachesJava) {
    // The platform has to change before initAs, because the adapter decides during Init whether to
    // fetch its Java object.
    engine::Application::setPlatform(engine::Platform::Windows);
    SDKBase* adapter = initAs("en");
    EXPECT_TRUE(adapter->jo.isNull());
    EXPECT_FALSE(SDKInterface::IsSDKInit);  // so it asks again, which does nothing
    // Both values equal the fake's own settings, so only the empty call list at the end proves
    // that they are defaults and not answers from Java.
    EXPECT_TRUE(adapter->IsSupportLogout());
    EXPECT_FALSE(adapter->IsSupportExit());
    EXPECT_FALSE(adapter->CallString("GetPlatformName").has_value());
    EXPECT_EQ(GameConfigParams::getParam("CUR_PLATFORM_SECOND"), "");
    SDKInterface::Login();
    SDKInterface::PayFixed({"a"});
    adapter->Logout();
    EXPECT_TRUE(activity->calls.empty());
    EXPECT_TRUE(activity->probed.empty());
}

TEST_F(SDKBaseTest, LoginDataSetsTheAccountAndTokenAndOpensTheServerList) {
    struct Case {
        const char* data;
        const char* userId;
        const char* token;
    };
    // Pairs are split at "&" and then at "=". With "account=u4&account=u5" the later pair wins,
    // giving u5, and the token stays "old" because no pair names it. An empty value, as in
    // "token=", still overwrites.
    const Case cases[] = {
        {"account=u1&token=t1", "u1", "t1"},
        {"token=abc=def&account=u2", "u2", "abc"},  // the value ends at a second "="
        {"junk&account=u3&=x&token=", "u3", ""},    // a pair without "=" is skipped
        {"account=u4&account=u5", "u5", "old"},
        {"sign=s&other=1", "before", "old"},
    };
    initAs("ko");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        // Known starting values tell "left alone" apart from "set to empty".
        ServerConfig::userID("before");
        ServerConfig::Token("old");
        // The journal notes only changes of visibility, so the start panel must be open and the
        // server list hidden again before each case. The clear afterwards drops the entries these
        // two steps make.
        Loginregister::Instance()->ReOpenStartPanel();
        Loginregister::Instance()->ShowServerList(false);
        screen.clear();
        LogCapture log;
        send("OnAuthLogin", c.data);
        EXPECT_EQ(ServerConfig::userID(), c.userId);
        EXPECT_EQ(ServerConfig::Token(), c.token);
        // The message is kept whole and unparsed, whatever pairs it holds.
        EXPECT_EQ(SDKInterface::sdkScript->loginAuthData, std::optional<std::string>(c.data));
        EXPECT_EQ(screen, (std::vector<std::string>{"StartPanel:off", "serverListpanel:on"}));
        EXPECT_TRUE(mentions(log.lines, "SDKBase----------OnAuthLogin-------\t"));
        // The token must stay out of the log. An empty one is left out of the check because
        // find("") matches every line.
        if (*c.token) EXPECT_FALSE(mentions(log.lines, c.token));
    }
}

TEST_F(SDKBaseTest, EmptyLoginDataStartsTheLoginAgainAndChangesNothing) {
    initAs("ko");
    send("OnAuthLogin", "account=u1&token=t1");
    // Drops the calls and panel changes of the first login, so what follows comes from the empty
    // message alone.
    activity->calls.clear();
    screen.clear();
    send("OnAuthLogin", "");
    EXPECT_EQ(activity->calls, (std::vector<std::string>{"Login[SDKInterface]"}));
    EXPECT_EQ(SDKInterface::sdkScript->loginAuthData,
              std::optional<std::string>("account=u1&token=t1"));
    EXPECT_EQ(ServerConfig::userID(), "u1");
    EXPECT_TRUE(screen.empty());
}

TEST_F(SDKBaseTest, PaymentFailureTellsTheScriptsAndReportsEveryOrder) {
    initAs("ko");
    account.setReply("/api/paystatus/_update", "noted");
    LogCapture log;
    // Two orderid pairs in one message must give two reports, one for A1 and one for B2; the other
    // pairs are not sent on.
    const std::string message = "code=1&orderid=A1&msg=no money&orderid=B2";
    send("OnPayFail", message);
    EXPECT_EQ(events, std::vector<std::string>{"ON_PAY_FAIL|" + message});
    // Replies arrive over a real local server, so frames run until both have been logged; a fixed
    // number of frames would depend on timing.
    ASSERT_TRUE(runUntil(
        [&] { return std::count(log.lines.begin(), log.lines.end(), "返回结果:noted") == 2; }));
    auto forms = account.requests();
    ASSERT_EQ(forms.size(), 2u);
    // The two requests may arrive in either order, which a multiset ignores, while it still shows
    // an order that was reported twice.
    std::multiset<std::string> reported;
    for (const auto& form : forms) {
        EXPECT_EQ(form.path, "/api/paystatus/_update");
        ASSERT_EQ(form.formFields.size(), 2u);
        EXPECT_EQ(form.formFields[1], (std::pair<std::string, std::string>{"status", "4"}));
        reported.insert(form.formFields[0].first + "=" + form.formFields[0].second);
    }
    EXPECT_EQ(reported, (std::multiset<std::string>{"orderid=A1", "orderid=B2"}));
    EXPECT_TRUE(has(log.lines,
                    "获取支付id:" + account.url("api/paystatus/_update") + "?orderid=A1&status=4"));

    events.clear();
    // "orderid" without "=" has no value to report, so the scripts get the event but no request
    // goes out. The count stays at 2 because the server keeps the earlier requests.
    send("OnPayFail", "code=2&orderid");
    frames(3);
    EXPECT_EQ(events, std::vector<std::string>{"ON_PAY_FAIL|code=2&orderid"});
    EXPECT_EQ(account.requests().size(), 2u);
}

TEST_F(SDKBaseTest, OtherSdkMessages) {
    SDKBase* adapter = initAs("ko");
    activity->calls.clear();
    LogCapture log;

    // With the panel closed first, reopening it on a failed login leaves a "StartPanel:on" entry.
    Loginregister::Instance()->CloseStartPanel();
    screen.clear();
    send("OnLoginFail", "cancelled");
    EXPECT_EQ(screen, std::vector<std::string>{"StartPanel:on"});
    EXPECT_TRUE(has(log.lines, "OnLoginFail:cancelled"));

    send("OnLogoutFail", "busy");
    // The receipt text goes to the log only; the event has no argument, so both sends record the
    // same "ON_PAY_SUCCESS".
    send("OnPaySuccess", "receipt 9");
    send("OnPaySuccess");
    EXPECT_EQ(events, (std::vector<std::string>{"ON_LOGOUT_FAIL|busy", "ON_PAY_SUCCESS",
                                                "ON_PAY_SUCCESS"}));
    EXPECT_TRUE(has(log.lines, "receipt 9"));
    EXPECT_TRUE(activity->calls.empty());

    send("OnLogoutSuccess");
    EXPECT_TRUE(adapter->isLogout);
    // screen was not cleared after the failed login, so its "StartPanel:on" still comes first;
    // "loginOut" is the login scene being loaded.
    EXPECT_EQ(screen, (std::vector<std::string>{"StartPanel:on", "loginOut"}));
}

TEST_F(SDKBaseTest, OnlyTheMessageTableIsReachableFromJava) {
    initAs("ko");
    activity->calls.clear();
    LogCapture log;
    // Logout is a real method of the adapter, yet as a message name it is dropped just like
    // NoSuchThing. The checks below cover what a wrongly accepted name would leave behind: a quit
    // request, a dialog, a Java call or a script event.
    for (const char* name : {"ConfirmExit", "DoExit", "Logout", "Update", "NoSuchThing"})
        send(name, "x");
    EXPECT_FALSE(engine::Application::isQuitRequested());
    EXPECT_FALSE(TipDialog::IsOpen());
    EXPECT_TRUE(activity->calls.empty());
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(mentions(log.lines, "message ConfirmExit dropped"));
    EXPECT_TRUE(mentions(log.lines, "message NoSuchThing dropped"));
}

TEST_F(SDKBaseTest, BackOpensTheQuitQuestionAndASecondBackWithdrawsIt) {
    initAs("ko");
    releaseBack();
    ASSERT_TRUE(TipDialog::IsOpen());
    EXPECT_EQ(TipDialog::type, SDKBase::kQuestionDialog);
    releaseBack();
    EXPECT_FALSE(TipDialog::IsOpen());

    // The question has to be opened a third time, since the second back closed it. The single
    // event expected below also shows that the first two backs told the scripts nothing.
    releaseBack();
    auto* dialog = engine::GameObject::find("UIRoot/TipDialog")->getComponent<TipDialog>();
    EXPECT_EQ(dialog->btnNum, 2);
    dialog->btnCallBack1();
    EXPECT_EQ(events, std::vector<std::string>{"ON_DO_EXIT"});
    EXPECT_TRUE(engine::Application::isQuitRequested());
}

TEST_F(SDKBaseTest, BackOnAnSdkWithItsOwnExitOnlyCallsIt) {
    activity->supportExit = true;
    initAs("ko");
    // Without this the queries made during start-up would precede the two calls expected from the
    // back key: the question whether the SDK has its own exit, then the exit.
    activity->calls.clear();
    releaseBack();
    EXPECT_EQ(activity->calls, (std::vector<std::string>{"IsSupportExit", "Exit"}));
    EXPECT_FALSE(TipDialog::IsOpen());
}

TEST_F(SDKBaseTest, ReLoginHidesTheServerListAndStartsOver) {
    SDKBase* adapter = initAs("ko");
    // The list must be visible beforehand, otherwise hiding it would leave no entry in screen.
    Loginregister::Instance()->ShowServerList(true);
    screen.clear();
    activity->calls.clear();
    adapter->ReLogin();
    // The edition has no adapter of its own, so the login starts over on the account form.
    EXPECT_EQ(screen, (std::vector<std::string>{"serverListpanel:off", "StartPanel:off"}));

    int completed = 0;
    // A lambda cannot be compared with another, so the listener is registered under a key made
    // from the counter's address and a name.
    MsgUtil::addEventListener("userInfoComplete", MsgUtil::funcDelegate::withKey(
                                                      engine::DelegateKey::named(&completed, "c"),
                                                      [&](const std::any&) { ++completed; }));
    ServerConfig::Token("secret-token");
    LogCapture log;
    adapter->DoLogin();
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(mentions(log.lines, "secret-token"));
}

TEST_F(SDKBaseTest, TheDesktopJavaSideLogsInThroughTheWholeRoad) {
    // Removes the fake that SetUp installed, so the desktop Java side answers instead. Its login
    // reply comes back as a message, which is why a frame follows Login.
    engine::JavaBridge::reset();
    initAs("ko");
    EXPECT_TRUE(SDKInterface::IsSDKInit);
    SDKInterface::Login();
    frame();
    EXPECT_EQ(ServerConfig::userID(), engine::DesktopJavaSide::kAccount);
    EXPECT_EQ(ServerConfig::Token().size(), 32u);
    EXPECT_EQ(screen, (std::vector<std::string>{"StartPanel:off", "serverListpanel:on"}));
}

// The store editions' exit handling as the facade picks it: an open question is withdrawn,
// outside "main" the log-in-again question opens, in "main" the scripts decide.
TEST_F(SDKBaseTest, StoreEditionsExitByScene) {
    write(temp / "pkg/scenes/login.json", bytesOf(R"({"objects": []})"));
    write(temp / "pkg/scenes/main.json", bytesOf(R"({"objects": []})"));
    for (const auto& [platform, prefix] :
         {std::pair{"en", "EN"}, std::pair{"vn", "VN"}, std::pair{"ru", "RU"}}) {
        SCOPED_TRACE(platform);
        initAs(platform);
        ASSERT_TRUE(engine::SceneManager::loadScene("login"));
        LogCapture log;
        SDKInterface::DoExit();
        showDialogs();
        ASSERT_TRUE(TipDialog::IsOpen());
        EXPECT_EQ(TipDialog::type, SDKBase::kQuestionDialog);
        EXPECT_TRUE(has(log.lines, std::string(prefix) + " DoExit"));
        EXPECT_TRUE(has(log.lines, std::string(prefix) + " DoExit : login"));
        // Opening the question must not log out yet; the call reaches Java only through the first
        // button's callback.
        EXPECT_FALSE(activity->called("Logout"));
        openDialog()->btnCallBack1();
        EXPECT_TRUE(activity->called("Logout"));

        log.lines.clear();
        // The callback was invoked directly, which left the dialog open, so this call withdraws
        // it. It returns before the scene is looked at, hence one log line and no "DoExit :
        // login".
        SDKInterface::DoExit();
        EXPECT_FALSE(TipDialog::IsOpen());
        EXPECT_EQ(log.lines, std::vector<std::string>{std::string(prefix) + " DoExit"});

        ASSERT_TRUE(engine::SceneManager::loadScene("main"));
        events.clear();
        SDKInterface::DoExit();
        showDialogs();
        EXPECT_FALSE(TipDialog::IsOpen());
        EXPECT_TRUE(has(log.lines, std::string(prefix) + " DoExit : main"));
        EXPECT_EQ(events, std::vector<std::string>{"ON_RETURN_MAIN|main"});

        // Destroyed at once and not at the end of a frame, so the next edition's Init does not
        // meet the old object under the same name.
        engine::Object::destroyImmediate(engine::GameObject::find("SDKInterface"));
        SDKInterface::reset();
        activity->calls.clear();
    }
}

TEST_F(SDKBaseTest, StoreEditionsAskBeforeQuitting) {
    for (const char* platform : {"en", "enhuawei", "vn", "ru"}) {
        SCOPED_TRACE(platform);
        initAs(platform);
        activity->calls.clear();
        SDKInterface::DoGoogleExit();
        showDialogs();
        ASSERT_TRUE(TipDialog::IsOpen());
        TipDialog* dialog = openDialog();
        EXPECT_EQ(dialog->dialogTip, "Whether to quit the game or not ?");
        EXPECT_EQ(TipDialog::type, SDKBase::kQuestionDialog);
        EXPECT_EQ(dialog->btnNum, 2);
        // The second button has no callback, so declining triggers nothing further.
        EXPECT_FALSE(dialog->btnCallBack2);
        dialog->btnCallBack1();
        // Confirming hands the exit to the Java side with a single "Exit" call.
        EXPECT_EQ(activity->calls, std::vector<std::string>{"Exit"});

        TipDialog::destory();
        engine::Object::destroyImmediate(engine::GameObject::find("SDKInterface"));
        SDKInterface::reset();
    }
}

TEST_F(SDKBaseTest, BackInAStoreEditionLogsInAgainOutsideTheMainSceneAndTellsTheScriptsInIt) {
    initAs("en");
    write(temp / "pkg/scenes/login.json", bytesOf(R"({"objects": []})"));
    write(temp / "pkg/scenes/main.json", bytesOf(R"({"objects": []})"));
    ASSERT_TRUE(engine::SceneManager::loadScene("login"));
    releaseBack();
    ASSERT_TRUE(TipDialog::IsOpen());  // the log-in-again question
    releaseBack();
    EXPECT_FALSE(TipDialog::IsOpen());

    ASSERT_TRUE(engine::SceneManager::loadScene("main"));
    releaseBack();
    EXPECT_FALSE(TipDialog::IsOpen());
    // Exactly one event: the two backs in the login scene only opened and closed the question.
    EXPECT_EQ(events, std::vector<std::string>{"ON_RETURN_MAIN|main"});
}
