#include "sdk/SDKBase.h"

#include <array>
#include <charconv>

#include "core/MsgUtil.h"
#include "data/QOR_Language.h"
#include "data/TextMgr.h"
#include "engine/core/Log.h"
#include "engine/java/JavaBridge.h"
#include "engine/java/JavaException.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/scene/GameObject.h"
#include "resources/GameConfigParams.h"
#include "resources/ServerConfig.h"
#include "sdk/SDKInterface.h"
#include "ui/TipDialog.h"

using engine::Log;

namespace {

// Looked up once at start-up, so that a build whose activity lacks one says so early.
constexpr std::array kProbedMethods = {
    "Login",
    "IsInitSuccess",
    "ReInitSDK",
    "ChangeUser",
    "UserCenter",
    "IsSupportExit",
    "Exit",
    "Logout",
    "SubmitExtraData",
    "IsSupportLogout",
    "ChooseCustomHead",
    "Pay",
    "GetCustomHeadVersion",
};

void call(const std::function<void()>& step) {
    if (step) step();
}

}  // namespace

SDKBase::SDKBase() {
    // The Java side names the operation; only these (and an edition's own) are reachable.
    registerOperation("OnSDKInitSuccess", [this] { OnSDKInitSuccess(); });
    registerOperation("OnSDKInitFail", [this] { OnSDKInitFail(); });
    registerOperation("OnAuthLogin", [this](const std::string& data) { OnAuthLogin(data); });
    registerOperation("OnLoginFail", [this](const std::string& reason) { OnLoginFail(reason); });
    registerOperation("OnLogoutSuccess", [this] { OnLogoutSuccess(); });
    registerOperation("OnLogoutFail", [this](const std::string& text) { OnLogoutFail(text); });
    registerOperation("OnPaySuccess", [this](const std::string& info) { OnPaySuccess(info); });
    registerOperation("OnPayFail", [this](const std::string& text) { OnPayFail(text); });
}

void SDKBase::Awake() {
    if (!engine::JavaBridge::isAndroid()) return;
    jo = engine::JavaBridge::currentActivity();
    if (GameConfigParams::getParam(GameConfigParams::KEY_PLATFORM) != "test") ProbeJavaMethods();
}

void SDKBase::ProbeJavaMethods() const {
    try {
        for (const char* method : kProbedMethods)
            Log::info(std::string("获得函数") + method + std::to_string(jo.methodId(method)));
    } catch (const engine::JavaException& missing) {
        Log::error(missing.what());
    }
}

void SDKBase::Update() {
    if (engine::Input::getKeyUp("Escape")) SDKInterface::DoExit();
}

void SDKBase::Call(std::string_view method, const engine::JavaArgs& args) const {
    if (engine::JavaBridge::isAndroid()) jo.call(method, args);
}

bool SDKBase::CallBool(std::string_view method) const {
    return engine::JavaBridge::isAndroid() && jo.callBool(method);
}

std::optional<std::string> SDKBase::CallString(std::string_view method) const {
    if (!engine::JavaBridge::isAndroid()) return std::nullopt;
    return jo.callString(method);
}

void SDKBase::ReInitSDK() {
    Call("ReInitSDK", {gameObject()->name()});
}

void SDKBase::Login() {
    Call("Login", {gameObject()->name()});
}

void SDKBase::ChangeUser() {
    Call("ChangeUser");
}

void SDKBase::PayFixed(const Args&) {
    Log::info("SDKBase PayFixed: this edition has no payment");
}

bool SDKBase::IsInitSuccess() const {
    return CallBool("IsInitSuccess");
}

void SDKBase::UserCenter() const {
    Call("UserCenter");
}

bool SDKBase::IsSupportLogout() const {
    return !engine::JavaBridge::isAndroid() || CallBool("IsSupportLogout");
}

void SDKBase::Logout() const {
    Call("Logout");
}

bool SDKBase::IsSupportExit() const {
    return CallBool("IsSupportExit");
}

void SDKBase::Exit() const {
    Call("Exit");
}

SDKBase::Pairs SDKBase::SplitPairs(std::string_view data) {
    Pairs pairs;
    while (!data.empty()) {
        std::size_t amp = data.find('&');
        std::string_view pair = data.substr(0, amp);
        data = amp == std::string_view::npos ? std::string_view() : data.substr(amp + 1);
        std::size_t eq = pair.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view value = pair.substr(eq + 1);
        pairs.emplace_back(pair.substr(0, eq), value.substr(0, value.find('=')));
    }
    return pairs;
}

std::string SDKBase::TextOf(const engine::Value& arg) {
    switch (arg.kind()) {
        case engine::ValueKind::Bool:
            return arg.asBool() ? "True" : "False";
        case engine::ValueKind::Int:
            return std::to_string(arg.asInt());
        case engine::ValueKind::Float: {
            std::array<char, 32> text{};
            auto end = std::to_chars(text.data(), text.data() + text.size(), arg.asFloat()).ptr;
            return std::string(text.data(), end);
        }
        case engine::ValueKind::Text:
            return arg.asText();
        default:
            return {};
    }
}

std::string SDKBase::WithoutToken(std::string_view data) {
    std::string shown;
    while (true) {
        std::size_t amp = data.find('&');
        std::string_view pair = data.substr(0, amp);
        shown += pair.starts_with("token=") ? std::string_view("token=") : pair;
        if (amp == std::string_view::npos) return shown;
        shown += '&';
        data = data.substr(amp + 1);
    }
}

void SDKBase::OnAuthLogin(const std::string& data) {
    Log::info("SDKBase----------OnAuthLogin-------\t" + WithoutToken(data));
    if (data.empty()) {
        Login();
        return;
    }
    loginAuthData = data;
    for (const auto& [key, value] : SplitPairs(data)) {
        if (key == "account") {
            Log::info("account:" + value);
            ServerConfig::userID(value);
        } else if (key == "token") {
            ServerConfig::Token(value);
        }
    }
    call(loginScreen.CloseStartPanel);
    if (loginScreen.TryShowServerList) loginScreen.TryShowServerList(true);
}

void SDKBase::OnLoginFail(const std::string& reason) {
    Log::info("OnLoginFail:" + reason);
    call(loginScreen.ReOpenStartPanel);
}

void SDKBase::OnPaySuccess(const std::string& info) {
    if (!info.empty()) Log::info(info);
    MsgUtil::dispatchToLua({"ON_PAY_SUCCESS"});
}

void SDKBase::OnPayFail(const std::string& errMsg) {
    MsgUtil::dispatchToLua({"ON_PAY_FAIL", errMsg});
    for (const auto& [key, value] : SplitPairs(errMsg)) {
        if (key != "orderid") continue;
        Log::info("orderid:" + value);
        if (changeOrderState) changeOrderState(value, kOrderStatePayFailed);
    }
}

void SDKBase::OnSDKInitSuccess() {
    SDKInterface::IsSDKInit = true;
}

void SDKBase::OnSDKInitFail() {
    ReInitSDK();
}

void SDKBase::OnLogoutSuccess() {
    isLogout = true;
    call(loginOut);
}

void SDKBase::OnLogoutFail(const std::string& message) {
    MsgUtil::dispatchToLua({"ON_LOGOUT_FAIL", message});
}

void SDKBase::ConfirmExit() {
    MsgUtil::dispatchToLua({"ON_DO_EXIT"});
    engine::Application::quit();
}

void SDKBase::DoExit() {
    if (IsSupportExit()) {
        Exit();
        return;
    }
    if (TipDialog::IsOpen() && TipDialog::type == kQuestionDialog) {
        TipDialog::destory();
        return;
    }
    TipDialog::Show(
        QOR_Language::getValue("107497"), VoidCallback::bind(this, &SDKBase::ConfirmExit), {},
        TextMgr::getUITranslation("确定"), TextMgr::getUITranslation("取消"), 2, kQuestionDialog);
}

void SDKBase::ReLogin() {
    if (loginScreen.TryShowServerList) loginScreen.TryShowServerList(false);
    call(loginScreen.CreateLoginPanel);
}

void SDKBase::DoLogin() {
    Log::info("SDKBase-----------DoLogin------\t" + ServerConfig::userID());
    MsgUtil::callFunc("userInfoComplete");
}
