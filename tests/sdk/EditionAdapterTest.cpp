/*
 * Checks what each edition's adapter passes on to Java when the game's scripts report role data,
 * buy something or hand over extras, and what it does with messages coming back. The activity
 * records every Java call as the method name with its arguments in braces, so tests compare whole
 * call lists. The common Android adapter is tested on its own object, without going through the
 * SDKInterface facade.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "sdk/AndroidCommonSDK.h"
#include "sdk/ENGLISHISDK.h"
#include "sdk/SdkFixture.h"
#include "sdk/VNSDK.h"

namespace {

bool mentions(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(part) != std::string::npos;
    });
}

}  // namespace

class EditionAdapterTest : public SdkTest {
  protected:
    // Sets up the edition and the values that placeholders such as "ServerName" and "userID" turn
    // into, then forgets the calls made on the way.
    void as(const std::string& platform) {
        initAs(platform);
        ServerConfig::serverName = "North";
        ServerConfig::userID("u7");
        activity->calls.clear();
    }
    // Delivers a message as Java would and runs a frame after it.
    void send(const std::string& operation, const std::string& text) {
        engine::JavaBridge::sendMessage("SDKInterface", operation, text);
        frame();
    }
};

TEST_F(EditionAdapterTest, EnglishRoleDataAndPurchaseExtrasReachJavaAsTexts) {
    struct Case {
        SDKBase::Args args;
        std::vector<std::string> calls;
    };
    // The last argument names the Java method and is not passed on, while the ones before it have
    // their placeholders filled: "a", "ServerName", "userID", 5 becomes a;North;u7;5. A name that
    // is not accepted here, or an empty list, calls nothing.
    const std::vector<Case> extras = {
        {{"a", "ServerName", "userID", 5, "startForGift"}, {"startForGift{a;North;u7;5;}"}},
        {{"userID", "doMorePay"}, {"doMorePay{u7;}"}},
        {{"a", "SubmitExtraData"}, {}},
        {{}, {}},
    };
    as("en");
    LogCapture log;
    for (const auto& c : extras) {
        activity->calls.clear();
        SDKInterface::SubmitExtendData(c.args);
        EXPECT_EQ(activity->calls, c.calls) << c.args.size();
    }
    EXPECT_TRUE(mentions(log.lines, "CallClassName:startForGift"));

    activity->calls.clear();
    SDKInterface::CreateRole({"userID", "ServerName"});
    SDKInterface::UploadOnEnterServer({"r"});
    SDKInterface::UpgradeRole({"r"});
    // Role creation fills in the server name but leaves "userID" as it is. Three calls give two
    // entries, so one of the two with "r" does not reach Java.
    EXPECT_EQ(activity->calls,
              (std::vector<std::string>{"SubmitExtraData{userID;North;}", "SubmitExtraData{r;}"}));
}

TEST_F(EditionAdapterTest, RussianRoleDataNamesItsJavaMethodOnlyFromTheAllowList) {
    as("ru");
    LogCapture log;
    // Here the last argument chooses the Java method and also stays in the data, unlike the
    // English extras.
    SDKInterface::CreateRole({"userID", "ServerName", "SubmitExtraData"});
    SDKInterface::UpgradeRole({"lv", "ChooseCustomHead"});
    // An empty list has no method name and so calls nothing.
    SDKInterface::UploadOnEnterServer({});
    SDKInterface::SubmitExtendData({"x", "doMorePay"});
    // This name is accepted for role data but not for extras, so the call leaves no entry.
    SDKInterface::SubmitExtendData({"x", "SubmitExtraData"});
    EXPECT_EQ(activity->calls,
              (std::vector<std::string>{"SubmitExtraData{u7;North;SubmitExtraData;}",
                                        "doMorePay{x;doMorePay;}"}));
    EXPECT_TRUE(mentions(log.errors, "ChooseCustomHead"));

    // The setting replaces the built-in list and does not extend it: ChooseCustomHead now goes
    // through and doMorePay no longer does.
    GameConfigParams::setParam(SDKBase::kJavaMethodsSetting, "SubmitExtraData,ChooseCustomHead");
    activity->calls.clear();
    SDKInterface::UpgradeRole({"lv", "ChooseCustomHead"});
    SDKInterface::SubmitExtendData({"x", "doMorePay"});
    EXPECT_EQ(activity->calls, std::vector<std::string>{"ChooseCustomHead{lv;ChooseCustomHead;}"});
}

TEST_F(EditionAdapterTest, FreePurchaseProductsArePerEditionSettings) {
    struct Case {
        const char* platform;
        std::optional<std::pair<const char*, const char*>> setting;
        std::string product;
        const char* method;
    };
    // The fifth purchase argument is the product id. If it equals the edition's free product the
    // call goes to OnFreePurchase, otherwise to Pay; a setting takes the place of the built-in id,
    // so the old one then counts as paid.
    const std::vector<Case> cases = {
        {"en", std::nullopt, ENGLISHISDK::kFreePurchaseProduct, "OnFreePurchase"},
        {"ru", std::nullopt, ENGLISHISDK::kFreePurchaseProduct, "OnFreePurchase"},
        {"vn", std::nullopt, ENGLISHISDK::kFreePurchaseProduct, "Pay"},
        {"vn", std::nullopt, VNSDK::kFreePurchaseProduct, "OnFreePurchase"},
        {"vn", std::pair{VNSDK::kFreePurchaseSetting, "vn.other.3"}, "vn.other.3",
         "OnFreePurchase"},
        {"en", std::pair{ENGLISHISDK::kFreePurchaseSetting, "en.other.3"},
         ENGLISHISDK::kFreePurchaseProduct, "Pay"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.platform) + " " + c.product);
        if (c.setting) GameConfigParams::setParam(c.setting->first, c.setting->second);
        as(c.platform);
        SDKInterface::PayFixed({"a", "b", "c", "d", c.product});
        // A list too short to hold a product id is an ordinary purchase.
        SDKInterface::PayFixed({"a"});
        EXPECT_EQ(activity->calls, (std::vector<std::string>{
                                       c.method + ("{a;b;c;d;" + c.product + ";}"), "Pay{a;}"}));
        engine::Object::destroyImmediate(engine::GameObject::find("SDKInterface"));
        SDKInterface::reset();
        // Clears the case's setting, which would otherwise change the free product of the next
        // one.
        GameConfigParams::reset();
    }
}

TEST_F(EditionAdapterTest, RoleDataAnswersBecomeLaunchSettingsAndEachEditionHasItsMessages) {
    as("en");
    LogCapture log;
    // Pairs are split at their first "=", so "url=a=b" gives "a=b", and a part without "=" such as
    // "flag" sets nothing.
    send("OnSetRoleDataSuccess", "zone=5&url=a=b&flag&=x");
    EXPECT_EQ(GameConfigParams::getParam("zone"), "5");
    EXPECT_EQ(GameConfigParams::getParam("url"), "a=b");
    EXPECT_FALSE(GameConfigParams::hasParam("flag"));
    send("OnMorePaySuccess", "m1");
    send("OnPayReady", "r1");
    EXPECT_TRUE(mentions(log.lines, "OnMorePaySuccess: m1"));
    EXPECT_FALSE(mentions(log.lines, "OnPayReady: r1"));

    engine::Object::destroyImmediate(engine::GameObject::find("SDKInterface"));
    SDKInterface::reset();
    as("ru");
    send("OnPayReady", "r2");
    send("OnSetRoleDataSuccess", "zone=6");
    EXPECT_TRUE(mentions(log.lines, "OnPayReady: r2"));
    // The launch settings were not reset in between, so the 5 left from the English edition shows
    // that the Russian one does not take "zone=6".
    EXPECT_EQ(GameConfigParams::getParam("zone"), "5");
}

class AndroidCommonSDKTest : public SdkTest {
  protected:
    void SetUp() override {
        SdkTest::SetUp();
        initAs("gen");
        // The adapter sits on an object of its own and is called directly, so the edition set by
        // initAs only supplies the settings.
        adapter = engine::GameObject::create("common")->addComponent<AndroidCommonSDK>();
        ServerConfig::serverName = "North";
        activity->calls.clear();
    }
    AndroidCommonSDK* adapter = nullptr;
};

TEST_F(AndroidCommonSDKTest, PurchasesAndRoleDataGoToJavaWithTheChargeAddress) {
    LogCapture log;
    adapter->PayFixed({"ORDER_NOTIFY_URL", "ServerName", 30});
    adapter->CreateRole({"ServerName"});
    adapter->UploadData({"d"});
    // "ORDER_NOTIFY_URL" turns into the service's charge address ending in the platform name, and
    // the number 30 goes over as text.
    EXPECT_EQ(activity->calls,
              (std::vector<std::string>{"Pay{" + account.baseUrl() + "api/Charge/gen;North;30;}",
                                        "SubmitExtendData{North;}", "SubmitExtendData{d;}"}));
    EXPECT_TRUE(mentions(log.lines, "PayFixed:"));
    EXPECT_TRUE(mentions(log.lines, "CreateRole:"));
}

TEST_F(AndroidCommonSDKTest, TheLoginCheckForwardsEveryPairAndKeepsTheRealNameType) {
    for (const auto& [data, realname] : {std::pair{"account=a1&token=t9&realnametype=2", "2"},
                                         std::pair{"account=a1&token=t9", "-1"}}) {
        SCOPED_TRACE(data);
        account.clearRequests();
        account.setReply("/api/Login/default", R"({"error_code": 0, "uid": "a1", "token": "s"})");
        // "-1" stands for no type given; it is set again here because the second round's data has
        // none and the adapter is the same.
        adapter->realnametype = "-1";
        adapter->OnAuthLogin(data);
        LogCapture log;
        adapter->DoAuthLogin();
        // The launch setting appears once the reply has been handled, which makes it the sign that
        // the check is over.
        ASSERT_TRUE(runUntil([&] { return GameConfigParams::hasParam("realnametype"); }));
        EXPECT_EQ(GameConfigParams::getParam("realnametype"), realname);
        auto form = account.requests().at(0).formFields;
        testsupport::TestHttpServer::Fields expected = {{"server_id", "1"},
                                                        {"platform", "gen"},
                                                        {"platform_id", "1"},
                                                        {"account", "a1"},
                                                        {"token", "t9"}};
        // Without a type the field is left out of the form, although the launch setting still
        // becomes "-1".
        if (std::string(realname) != "-1") expected.emplace_back("realnametype", realname);
        EXPECT_EQ(form, expected);
        EXPECT_TRUE(mentions(log.lines, "param[1]:token="));
        // The log names the token's key but not its value.
        EXPECT_FALSE(mentions(log.lines, "t9"));
        EXPECT_TRUE(mentions(log.lines, "AuthLogin------\t"));
        GameConfigParams::reset();
        // The reset above also removes the platform and the service address, which the next
        // round's check needs.
        GameConfigParams::setParam("platform", "gen");
        GameConfigParams::setParam("api_ip", account.baseUrl());
    }
}
