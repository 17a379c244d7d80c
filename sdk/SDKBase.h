#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/java/JavaObject.h"
#include "engine/reflect/Value.h"
#include "engine/scene/Component.h"

// The channel adapter: the one place that talks to the channel SDK on the Java side of the
// activity, and that receives its answers as messages to the object "SDKInterface". The base
// serves every edition without an adapter of its own. It also owns the back button.
class SDKBase : public engine::Component {
  public:
    using Args = engine::Value::Array;
    // The order callback that scripts hand in.
    using LuaDelegate = std::function<void(const Args&)>;
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    // The login scene's steps; empty while the login component does not exist.
    struct LoginScreen {
        std::function<void()> CloseStartPanel;
        std::function<void()> ReOpenStartPanel;
        // Starts the login over from the start panel.
        std::function<void()> CreateLoginPanel;
        std::function<void(bool show)> TryShowServerList;
    };
    static inline LoginScreen loginScreen;
    // Tears the game state down back to the login scene.
    static inline std::function<void()> loginOut;
    // Reports an order's state to the account service.
    static inline std::function<void(const std::string& orderId, int status)> changeOrderState;

    // Order state sent for an order whose payment failed.
    static constexpr int kOrderStatePayFailed = 4;
    // Dialog kind of the quit and log-in-again questions.
    static constexpr int kQuestionDialog = 3;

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

    // Java calls on the activity, only on Android; elsewhere nothing, false and null.
    void Call(std::string_view method, const engine::JavaArgs& args = {}) const;
    bool CallBool(std::string_view method) const;
    std::optional<std::string> CallString(std::string_view method) const;

    // Payloads of the Java side: pairs joined by "&", key and value by "=". A pair without "="
    // is skipped; the value ends at a second "=".
    static Pairs SplitPairs(std::string_view data);
    // An argument's text form; null is "".
    static std::string TextOf(const engine::Value& arg);
    // The data as the log may show it: the token's value left out.
    static std::string WithoutToken(std::string_view data);

    engine::JavaObject jo;
    std::optional<std::string> loginAuthData;
    bool isLogout = false;
    LuaDelegate _orderSuccCb, _orderErrorCb;

  protected:
    void Awake() override;

  private:
    void Update() override;
    void ProbeJavaMethods() const;
};
