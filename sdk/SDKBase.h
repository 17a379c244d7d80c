#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/codec/JsonReader.h"
#include "engine/java/JavaObject.h"
#include "engine/reflect/Value.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"

namespace engine {
class WebForm;
}

// The channel adapter: the one place that talks to the channel SDK on the Java side of the
// activity, and that receives its answers as messages to the object "SDKInterface". The base
// serves every edition without an adapter of its own. It also owns the back button.
class SDKBase : public engine::Component {
  public:
    using Args = engine::Value::Array;
    // The order callback that scripts hand in.
    using LuaDelegate = std::function<void(const Args&)>;
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    // Order state sent for an order whose payment failed.
    static constexpr int kOrderStatePayFailed = 4;
    // Dialog kind of the quit and log-in-again questions.
    static constexpr int kQuestionDialog = 3;
    // Launch setting: the Java methods that may be called with an array of texts, comma-separated.
    static constexpr const char* kJavaMethodsSetting = "SDK_JAVA_METHODS";
    static constexpr const char* kDefaultJavaMethods =
        "SubmitExtraData,SubmitExtendData,doMorePay,startForGift,Pay,OnFreePurchase,goGooglePlay,"
        "openCustomerService";

    // Account-service addresses: the launch setting "api_ip" with the path appended.
    static std::string ApiUrl(std::string_view path);
    static std::string CHANGE_ORDER_STATE_URL() { return ApiUrl("api/paystatus/_update"); }
    static std::string VERIFY_LOGIN_URL() { return ApiUrl("api/Login/default"); }
    static std::string GET_ORDER_ID_URL() { return ApiUrl("api/Order/default"); }

    SDKBase();

    virtual void ReInitSDK();
    virtual void Login();
    virtual void DoAuthLogin() {}
    virtual void SubmitExtendData(const Args&) {}
    virtual void ChangeUser();
    virtual void CreateRole(const Args&) {}
    virtual void UpgradeRole(const Args&) {}
    virtual void UploadOnEnterServer(const Args&) {}
    virtual void UploadData(const Args&) {}
    virtual void ShowMenu() {}
    virtual void HideMenu() {}
    virtual void PayFixed(const Args& args);
    virtual void PayUnFixed(const Args&) {}
    virtual void GetOrderId(const LuaDelegate&, const LuaDelegate&, const Args&) {}
    virtual void OnAuthLogin(const std::string& data);
    virtual void OnLoginFail(const std::string& reason);
    virtual void OnPaySuccess(const std::string& info);

    bool IsInitSuccess() const;
    void UserCenter() const;
    // Off Android the game offers its own log-in-again question.
    bool IsSupportLogout() const;
    void Logout() const;
    bool IsSupportExit() const;
    void Exit() const;
    // Script event "ON_DO_EXIT", then the application quits.
    void ConfirmExit();
    // The quit question, or the SDK's own exit flow when it has one.
    void DoExit();
    void ReLogin();
    void DoLogin();
    void OnSDKInitSuccess();
    void OnSDKInitFail();
    void OnLogoutSuccess();
    void OnLogoutFail(const std::string& message);
    void OnPayFail(const std::string& errMsg);
    std::string GetPlatformName() const;

    // The order request: posts the purchase, then hands the reply (or the error) to the scripts
    // with the item identifier.
    engine::Routine DoGetOrderId(std::string url, LuaDelegate successCb, LuaDelegate errorCb,
                                 Args args);
    // Reports an order's state; the reply is only logged.
    engine::Routine DoChangeOrderState(std::string url, std::string orderid, int status);

    // Java calls on the activity, only on Android; elsewhere nothing, false and null.
    void Call(std::string_view method, const engine::JavaArgs& args = {}) const;
    bool CallBool(std::string_view method) const;
    std::optional<std::string> CallString(std::string_view method) const;

    // Calls a Java method with one array of texts, when the allow-list names it.
    void CallWithTexts(const std::string& method, std::vector<std::string> texts) const;
    static bool IsAllowedJavaMethod(std::string_view method);

    // Payloads of the Java side: pairs joined by "&", key and value by "=". A pair without "="
    // is skipped; the value ends at a second "=" unless wholeValue keeps all after the first.
    static Pairs SplitPairs(std::string_view data, bool wholeValue = false);
    // An argument's text form; null is "".
    static std::string TextOf(const engine::Value& arg);
    // The data as the log may show it: the token's value left out.
    static std::string WithoutToken(std::string_view data);
    // A reply as the log may show it: the value of every "token" member left out, read from
    // the parsed reply when there is one.
    static std::string WithoutTokenValue(std::string_view text,
                                         const std::optional<engine::Json>& reply);
    // A member's text form: a text as it stands, a number or object as JSON, absent as "".
    static std::string JsonText(const engine::Json& object, const char* member);

    engine::JavaObject jo;
    std::optional<std::string> loginAuthData;
    bool isLogout = false;
    LuaDelegate _orderSuccCb, _orderErrorCb;

  protected:
    void Awake() override;
    // The login data's pairs into ServerConfig, then the server list.
    void ReadLoginData(const std::string& data, std::string_view accountKey);
    // After a login callback: the start panel goes, the server list comes.
    void OpenServerList();

    // The login check of the edition adapters: starts it when login data is held, else the
    // login starts over.
    void StartAuthLogin();
    engine::Routine AuthLogin();
    // What each edition adds to the login check.
    virtual void AddAuthFields(engine::WebForm&) {}
    virtual std::string AuthErrorLog() const { return "AuthLogin------Error:\t"; }
    virtual std::string AuthTextLog() const { return "AuthLogin------\t"; }
    // Whether the login data stays for another check once this one has been answered.
    virtual bool KeepsLoginData() { return false; }
    virtual void OnAuthAccepted(const engine::Json&) {}
    virtual void OnAuthRefused() {}

  private:
    void Update() override;
    void ProbeJavaMethods() const;
};
