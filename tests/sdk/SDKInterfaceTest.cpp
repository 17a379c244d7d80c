/*
 * Exercises the static facade through which the game reaches its SDK. Init picks an adapter from
 * the "platform" setting, and each later operation is first offered to the hot-fix code, with its
 * arguments in tempArgs, before the adapter's own version runs. The tests cover that choice, both
 * outcomes of the hot-fix offer, the launch settings read by the facade, and the questions asked
 * before logging out or quitting. The facade's state is static, so a test that needs another
 * edition must remove the SDK object and call reset first.
 */
#include <functional>
#include <typeinfo>

#include "core/SceneData.h"
#include "engine/platform/Application.h"
#include "sdk/ENGLISHISDK.h"
#include "sdk/RUSSIASDK.h"
#include "sdk/SdkFixture.h"
#include "sdk/VNSDK.h"

using Args = SDKInterface::Args;

namespace {

// Gives null while no dialog object exists, so callers assert on the result before using its
// buttons.
TipDialog* openDialog() {
    auto* object = engine::GameObject::find("UIRoot/TipDialog");
    return object ? object->getComponent<TipDialog>() : nullptr;
}

}  // namespace

TEST_F(SdkTest, EachEditionKeyGetsItsAdapterAndSettings) {
    struct Case {
        const char* platform;
        // A reference, because std::type_info cannot be copied.
        const std::type_info& adapter;
        bool useSdkLogin;
        bool isEn;
        const char* curPlatform;
        bool asksPlatformName;
    };
    // "enx" shows that these are separate decisions: it gets the plain SDKBase and the "default"
    // platform, yet counts as English and still asks Java for the platform name.
    const Case cases[] = {
        {"en", typeid(ENGLISHISDK), true, true, "en", true},
        {"enhuawei", typeid(ENGLISHISDK), true, true, "enhuawei", true},
        {"vn", typeid(VNSDK), true, false, "vn", true},
        {"ru", typeid(RUSSIASDK), true, false, "ru", true},
        {"ko", typeid(SDKBase), false, false, "default", false},
        {"hk", typeid(SDKBase), false, false, "default", false},
        {"enx", typeid(SDKBase), false, true, "default", true},
        {"", typeid(SDKBase), false, false, "default", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.platform);
        SDKBase* adapter = initAs(c.platform);
        ASSERT_NE(adapter, nullptr);
        // typeid of the dereferenced pointer gives the exact dynamic type, so a derived adapter
        // does not pass for SDKBase. The assertion above is needed because typeid throws on a null
        // pointer here.
        EXPECT_EQ(typeid(*adapter), c.adapter);
        EXPECT_EQ(adapter->gameObject(), engine::GameObject::find("SDKInterface"));
        EXPECT_EQ(SDKInterface::REAL_PLATFORM, c.platform);
        EXPECT_EQ(SDKInterface::UseSDKLogin, c.useSdkLogin);
        EXPECT_EQ(SDKInterface::IsEn, c.isEn);
        EXPECT_EQ(SDKInterface::CUR_PLATFORM(), c.curPlatform);
        EXPECT_EQ(GameConfigParams::hasParam("CUR_PLATFORM_SECOND"), c.asksPlatformName);
        if (c.asksPlatformName)
            EXPECT_EQ(GameConfigParams::getParam("CUR_PLATFORM_SECOND"), "fake-second");
        // Presence is checked apart from the value: the key must have been set even though its
        // value is empty.
        EXPECT_TRUE(GameConfigParams::hasParam("channeltype"));
        EXPECT_EQ(GameConfigParams::getParam("channeltype"), "");
        EXPECT_TRUE(SDKInterface::IsSDKInit);
        EXPECT_FALSE(activity->called("ReInitSDK[SDKInterface]"));

        // This destruction is deferred, so a frame has to pass before the next edition creates its
        // object under the same name.
        engine::Object::destroy(adapter->gameObject());
        frame();
        SDKInterface::reset();
        // Leftover settings would make hasParam true for the editions that must not ask for the
        // platform name.
        GameConfigParams::reset();
    }
}

TEST_F(SdkTest, InitRunsOnceAndTheSdkObjectOutlivesSceneLoads) {
    initAs("vn");
    SDKBase* first = SDKInterface::sdkScript.get();
    // The changed setting must have no effect: the second Init keeps the same adapter and
    // REAL_PLATFORM stays "vn".
    GameConfigParams::setParam("platform", "ru");
    SDKInterface::Init();
    EXPECT_EQ(SDKInterface::sdkScript.get(), first);
    EXPECT_EQ(SDKInterface::REAL_PLATFORM, "vn");

    write(temp / "pkg/scenes/Elsewhere.json", bytesOf(R"({"objects": []})"));
    ASSERT_TRUE(engine::SceneManager::loadScene("Elsewhere"));
    frames(2);
    EXPECT_EQ(SDKInterface::sdkScript.get(), first);
    EXPECT_NE(engine::GameObject::find("SDKInterface"), nullptr);
}

TEST_F(SdkTest, AnSdkNotYetInitialisedIsAskedAgainUntilItReportsSuccess) {
    // Set before initAs because Init itself asks whether the SDK is ready, and asks for a new
    // start when it is not.
    activity->initSuccess = false;
    initAs("ko");
    EXPECT_FALSE(SDKInterface::IsSDKInit);
    EXPECT_TRUE(activity->called("ReInitSDK[SDKInterface]"));

    activity->calls.clear();
    engine::JavaBridge::sendMessage("SDKInterface", "OnSDKInitFail");
    frame();
    EXPECT_EQ(activity->calls, std::vector<std::string>{"ReInitSDK[SDKInterface]"});
    // The fake would still answer false to IsInitSuccess, so the flag here comes from the message
    // and not from a new query.
    engine::JavaBridge::sendMessage("SDKInterface", "OnSDKInitSuccess");
    frame();
    EXPECT_TRUE(SDKInterface::IsSDKInit);
}

TEST_F(SdkTest, AHotFixThatHandlesAnOperationSeesItsArgumentsAndStopsTheNativeOne) {
    initAs("en");
    // Gives the native lookup a non-empty answer, so the "" expected from GetEncountryCode below
    // proves that it was skipped.
    static_cast<ENGLISHISDK*>(SDKInterface::sdkScript.get())->countryCode = "GB";
    auto hotFix = std::make_unique<HandlingHotFix>();
    // Taken before the move: ownership passes to ScriptManager, but the object stays where it is,
    // so the reference holds until another hot-fix is installed.
    HandlingHotFix& seen = *hotFix;
    ScriptManager::Install(std::move(hotFix));
    activity->calls.clear();

    const Args args{"item", 6, "ServerName"};
    const SDKBase::LuaDelegate none;
    struct Case {
        const char* hook;
        bool withArgs;
        std::function<void()> call;
    };
    // Hook names do not always match the facade's methods: Login offers "HackLogin" and
    // FacebookShare offers "OnFacebookShare". Hot-fix code selects by these strings, so changing
    // one breaks it silently.
    const Case cases[] = {
        {"HackLogin", false, [] { SDKInterface::Login(); }},
        {"HackAuthLogin", false, [] { SDKInterface::DoAuthLogin(); }},
        {"SubmitExtendData", true, [&] { SDKInterface::SubmitExtendData(args); }},
        {"ChangeUser", false, [] { SDKInterface::ChangeUser(); }},
        {"CreateRole", true, [&] { SDKInterface::CreateRole(args); }},
        {"UpgradeRole", true, [&] { SDKInterface::UpgradeRole(args); }},
        {"UploadOnEnterServer", true, [&] { SDKInterface::UploadOnEnterServer(args); }},
        {"OnFacebookShare", true, [&] { SDKInterface::FacebookShare(args); }},
        {"OnGameScore", true, [&] { SDKInterface::GameScore(args); }},
        {"OnOpenCustomer", true, [&] { SDKInterface::OpenCustomer(args); }},
        {"OnAccountBind", true, [&] { SDKInterface::AccountBind(args); }},
        {"OnGetcountryCode", true, [&] { EXPECT_EQ(SDKInterface::GetEncountryCode(args), ""); }},
        {"UploadData", true, [&] { SDKInterface::UploadData(args); }},
        {"ShowMenu", false, [] { SDKInterface::ShowMenu(); }},
        {"HideMenu", false, [] { SDKInterface::HideMenu(); }},
        {"UserCenter", false, [] { SDKInterface::UserCenter(); }},
        {"PayFixed", true, [&] { SDKInterface::PayFixed(args); }},
        {"PayUnFixed", true, [&] { SDKInterface::PayUnFixed(args); }},
        {"GetOrderId", true, [&] { SDKInterface::GetOrderId(none, none, args); }},
        {"DoExit", false, [] { SDKInterface::DoExit(); }},
        {"DoGoogleExit", false, [] { SDKInterface::DoGoogleExit(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hook);
        seen.seen.clear();
        c.call();
        ASSERT_EQ(seen.seen.size(), 1u);
        EXPECT_EQ(seen.seen[0].hook, c.hook);
        // Operations without arguments must show an absent value, not an empty list.
        EXPECT_EQ(seen.seen[0].args, c.withArgs ? std::optional(args) : std::nullopt);
        // If arguments stayed behind after a handled call, the next operation without arguments
        // would hand them to its hook.
        EXPECT_FALSE(SDKInterface::tempArgs.has_value());
    }
    // Gives anything queued for a later frame the chance to show up before the checks that nothing
    // native ran.
    frame();
    EXPECT_TRUE(activity->calls.empty());
    EXPECT_FALSE(TipDialog::IsOpen());
}

TEST_F(SdkTest, WithoutAHotFixTheEditionsOwnOperationsRun) {
    initAs("en");
    auto* english = static_cast<ENGLISHISDK*>(SDKInterface::sdkScript.get());
    english->countryCode = "GB";
    ServerConfig::serverName = "North";
    activity->calls.clear();

    SDKInterface::Login();
    // The "ServerName" entry is replaced by the current server name, here "North", and the free
    // product in last place turns the payment into an OnFreePurchase call. The next call, with
    // just "a" and 6, becomes an ordinary Pay with the number written as text.
    SDKInterface::PayFixed({"a", "b", "c", "ServerName", ENGLISHISDK::kFreePurchaseProduct});
    SDKInterface::PayFixed({"a", 6});
    EXPECT_FALSE(SDKInterface::tempArgs.has_value());
    SDKInterface::ShowSdkMenu({});
    EXPECT_EQ(SDKInterface::GetEncountryCode({}), "GB");
    // These leave their arguments in place when the hot-fix declines.
    SDKInterface::GameScore({"userID"});
    EXPECT_EQ(SDKInterface::tempArgs, std::optional(Args{"userID"}));
    // Four lines for four operations: ShowSdkMenu and GetEncountryCode reach no Java method in
    // this edition.
    EXPECT_EQ(activity->calls,
              (std::vector<std::string>{"Login[SDKInterface]",
                                        std::string("OnFreePurchase{a;b;c;North;") +
                                            ENGLISHISDK::kFreePurchaseProduct + ";}",
                                        "Pay{a;6;}", "goGooglePlay{userID;}"}));
}

TEST_F(SdkTest, RoleDataAndPaymentOfAnEditionWithoutAdapterOnlyLog) {
    initAs("ko");
    activity->calls.clear();
    LogCapture log;
    SDKInterface::CreateRole({"r"});
    SDKInterface::SubmitExtendData({"doMorePay"});
    SDKInterface::PayFixed({"a"});
    SDKInterface::GetOrderId({}, {}, {"item", 6});
    SDKInterface::GameScore({"x"});
    SDKInterface::ShowSdkMenu({});
    SDKInterface::DoGoogleExit();
    EXPECT_EQ(SDKInterface::GetEncountryCode({}), "");
    EXPECT_TRUE(activity->calls.empty());
    // The log names the configured key "ko", although CUR_PLATFORM gives "default" for this
    // edition.
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "平台未添加CreateRole接口:ko"),
              log.lines.end());
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "平台未添加SubmitExtendData接口:ko"),
              log.lines.end());
}

TEST_F(SdkTest, RussianMenuOpensTheUserCentre) {
    initAs("ru");
    activity->calls.clear();
    SDKInterface::ShowSdkMenu({"ignored"});
    // The argument is dropped; UserCenter is called without any.
    EXPECT_EQ(activity->calls, std::vector<std::string>{"UserCenter"});
}

TEST_F(SdkTest, LaunchSettingsReadByTheFacade) {
    struct Case {
        std::optional<std::string> value;
        int id;
    };
    // A value counts only if the whole text is a number that fits an int. "12x" is not read as 12,
    // and 99999999999 exceeds 2147483647, so both fall back to 1, as do absent and empty values.
    for (const auto& c : {Case{"12", 12}, Case{"-3", -3}, Case{std::nullopt, 1}, Case{"", 1},
                          Case{"abc", 1}, Case{"12x", 1}, Case{"99999999999", 1}}) {
        SCOPED_TRACE(c.value.value_or("<absent>"));
        GameConfigParams::reset();
        if (c.value) GameConfigParams::setParam("PLATFORM_ID", *c.value);
        EXPECT_EQ(SDKInterface::PlatformId(), c.id);
    }

    GameConfigParams::reset();
    EXPECT_EQ(SDKInterface::StringRandomSeed(), SDKInterface::kDefaultStringRandomSeed);
    EXPECT_EQ(std::string(SDKInterface::kDefaultStringRandomSeed).size(), 4u);
    GameConfigParams::setParam("stringseed", "Wxyz");
    EXPECT_EQ(SDKInterface::StringRandomSeed(), "Wxyz");

    initAs("ko");
    GameConfigParams::setParam("OPEN_EDITORTEST", "0");
    EXPECT_EQ(SDKInterface::CUR_PLATFORM(), "default");
    // Only with this setting at "1" does an edition without its own adapter report its real key.
    GameConfigParams::setParam("OPEN_EDITORTEST", "1");
    EXPECT_EQ(SDKInterface::CUR_PLATFORM(), "ko");
}

TEST_F(SdkTest, PackageWifiAndPriceLookups) {
    // With an argument the call stores the flag in SceneData; without one it reads it, as the
    // second half shows.
    SDKInterface::IsPackageAll(true);
    EXPECT_TRUE(SceneData::isPackageAll);
    SceneData::isPackageAll = false;
    EXPECT_FALSE(SDKInterface::IsPackageAll());

    using engine::NetworkReachability;
    engine::Application::setNetworkReachability(NetworkReachability::ViaLocalAreaNetwork);
    EXPECT_TRUE(SDKInterface::IsWifi());
    engine::Application::setNetworkReachability(NetworkReachability::ViaCarrierDataNetwork);
    EXPECT_FALSE(SDKInterface::IsWifi());
    engine::Application::setNetworkReachability(NetworkReachability::NotReachable);
    EXPECT_FALSE(SDKInterface::IsWifi());

    EXPECT_FALSE(SDKInterface::GetPricedatabyid("p1").has_value());
    // p1 is listed twice on purpose: the later entry wins, so its price is 15 and not 10.
    SDKInterface::Ru_pricedata = {
        {"p1", "10", "RUB", "a.png"}, {"p2", "20", "RUB", "b.png"}, {"p1", "15", "RUB", "c.png"}};
    EXPECT_EQ(SDKInterface::GetPricedatabyid("p1"),
              std::optional(SDKInterface::PriceEntry{"p1", "15", "RUB", "c.png"}));
    EXPECT_FALSE(SDKInterface::GetPricedatabyid("p3").has_value());
}

TEST_F(SdkTest, LogoutAsksFirstWhenTheSdkSupportsIt) {
    activity->supportLogout = false;
    initAs("ko");
    SDKInterface::Logout();
    EXPECT_FALSE(TipDialog::IsOpen());

    // Changed after Init and still honoured, so support is asked for at the time of each Logout
    // and not remembered from start-up.
    activity->supportLogout = true;
    SDKInterface::Logout();
    showDialogs();
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_EQ(TipDialog::type, SDKBase::kQuestionDialog);
    EXPECT_EQ(openDialog()->btnNum, 2);
    EXPECT_FALSE(activity->called("Logout"));
    openDialog()->btnCallBack1();
    EXPECT_TRUE(activity->called("Logout"));
}

TEST_F(SdkTest, ReturnLoginAndForcibleExitAskOnlyWhenThereIsATip) {
    activity->supportLogout = false;
    initAs("ko");
    SDKInterface::ReturnLogin("");
    EXPECT_EQ(screen, std::vector<std::string>{"loginOut"});
    EXPECT_FALSE(TipDialog::IsOpen());
    // Returning to the login closes the script machine and the recorder with it. Without
    // registering again here and below, the "ON_DO_EXIT" at the end would not be recorded.
    listenToScripts();

    SDKInterface::ReturnLogin("The server closed");
    showDialogs();
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_EQ(openDialog()->dialogTip, "The server closed");
    // The box shows no choice of buttons, but the first callback is still set and carries the
    // return to the login.
    EXPECT_EQ(openDialog()->btnNum, 0);
    openDialog()->btnCallBack1();
    EXPECT_EQ(screen, (std::vector<std::string>{"loginOut", "loginOut"}));
    listenToScripts();

    SDKInterface::ForcibleExit("Banned");
    showDialogs();
    ASSERT_NE(openDialog(), nullptr);
    // With a tip the quit waits for the callback; showing the message alone must not request it.
    EXPECT_FALSE(engine::Application::isQuitRequested());
    openDialog()->btnCallBack1();
    EXPECT_EQ(events, std::vector<std::string>{"ON_DO_EXIT"});
    EXPECT_TRUE(engine::Application::isQuitRequested());
}

TEST_F(SdkTest, ForcibleExitWithoutATipQuitsAtOnce) {
    initAs("ko");
    SDKInterface::ForcibleExit("");
    // No frame or dialog step comes in between: with an empty tip the event and the quit request
    // are both made inside the call.
    EXPECT_EQ(events, std::vector<std::string>{"ON_DO_EXIT"});
    EXPECT_TRUE(engine::Application::isQuitRequested());
}
