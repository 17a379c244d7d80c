/*
 * Connects the client to an SDK edition whose purchases, role data and extra calls go to the Java
 * side by method name. Arguments pass through one of two placeholder fillers: GetRealData for the
 * extra calls, SubmitText for the rest. Login pairs update ServerConfig while the form is filled,
 * and the accepted reply supplies countryCode. Pairs returned after role data is set become game
 * settings, which SettingOr reads in preference to built-in defaults.
 */
#include "sdk/ENGLISHISDK.h"

#include <vector>

#include "core/MsgUtil.h"
#include "data/TextMgr.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/web/WebForm.h"
#include "resources/GameConfigParams.h"
#include "resources/ServerConfig.h"
#include "sdk/SDKInterface.h"
#include "ui/TipDialog.h"

using engine::Log;

ENGLISHISDK::ENGLISHISDK() {
    registerOperation("OnSetRoleDataSuccess",
                      [this](const std::string& info) { OnSetRoleDataSuccess(info); });
    // These answers are only logged. Capturing the pointer by value is sound because it refers to
    // a string literal, which outlives the loop and the handler.
    for (const char* name : {"OnMorePaySuccess", "OnStartForGiftSuccess", "OnGoGooglePlaySuccess",
                             "OnOpenCustomerServiceSuccess"}) {
        registerOperation(
            name, [name](const std::string& info) { Log::info(std::string(name) + ": " + info); });
    }
}

// The fallback applies only when the setting is absent; one that is present but empty is returned
// as it is.
std::string ENGLISHISDK::SettingOr(const char* setting, const char* fallback) {
    return GameConfigParams::hasParam(setting) ? GameConfigParams::getParam(setting) : fallback;
}

std::string ENGLISHISDK::FreePurchaseProduct() const {
    return SettingOr(kFreePurchaseSetting, kFreePurchaseProduct);
}

std::string ENGLISHISDK::GetRealData(const std::string& str) {
    if (str == "ServerName") return ServerConfig::serverName;
    if (str == "userID") return ServerConfig::userID();
    return str;
}

// The Java method name travels as the last argument, so that is the one tested.
bool ENGLISHISDK::IsExtraCall(const Args& args) {
    if (args.empty()) return false;
    std::string last = TextOf(args.back());
    return last == "doMorePay" || last == "startForGift";
}

void ENGLISHISDK::OnAuthLogin(const std::string& data) {
    ReadLoginData(data, "userid");
}

void ENGLISHISDK::GetOrderId(const LuaDelegate& successCb, const LuaDelegate& errorCb,
                             const Args& args) {
    startRoutine(DoGetOrderId(GET_ORDER_ID_URL(), successCb, errorCb, args));
}

// Any other argument list is dropped without a log line; role data leaves through CreateRole and
// UploadOnEnterServer.
void ENGLISHISDK::SubmitExtendData(const Args& args) {
    if (IsExtraCall(args)) CommonCall(args);
}

// Needs at least one argument, since the last is taken as the method name and size() - 1 would
// wrap on an empty list; IsExtraCall ensures this for SubmitExtendData. For example, {"7",
// "userID", "doMorePay"} calls doMorePay with "7" and the current user id.
void ENGLISHISDK::CommonCall(const Args& args) const {
    std::string method = TextOf(args.back());
    std::vector<std::string> texts;
    texts.reserve(args.size() - 1);
    for (std::size_t i = 0; i + 1 < args.size(); ++i) texts.push_back(GetRealData(TextOf(args[i])));
    CallWithTexts(method, std::move(texts));
    Log::info("CallClassName:" + method);
}

void ENGLISHISDK::CreateRole(const Args& args) {
    CommonSubmitData("SubmitExtraData", args);
}

void ENGLISHISDK::UploadOnEnterServer(const Args& args) {
    CommonSubmitData("SubmitExtraData", args);
}

void ENGLISHISDK::OnSetRoleDataSuccess(const std::string& info) {
    Log::info("OnSetRoleDataSuccess: " + info);
    // Each pair overwrites the setting of the same name, so a pair keyed kFreePurchaseSetting
    // changes which product PayFixed treats as free.
    for (const auto& [key, value] : SplitPairs(info, true)) GameConfigParams::setParam(key, value);
}

// Only two keys are used and the others are left out of the form. The user id is stored first and
// read back, so the form carries what ServerConfig holds; the "vistor" value also becomes the
// session's Token.
void ENGLISHISDK::AddAuthFields(engine::WebForm& form) {
    for (const auto& [key, value] : SplitPairs(loginAuthData.value_or(""), true)) {
        if (key == "userid") {
            Log::info("account:" + value);
            ServerConfig::userID(value);
            form.add("account", ServerConfig::userID());
        } else if (key == "vistor") {
            vistor = value;
            Log::info("vistor:" + value);
            ServerConfig::Token(value);
            form.add("vistor", value);
        }
    }
}

std::string ENGLISHISDK::AuthErrorLog() const {
    return std::string(AuthName()) + "--------AuthLogin------Error:\t";
}

std::string ENGLISHISDK::AuthTextLog() const {
    return std::string(AuthName()) + "--------AuthLogin------text\t";
}

void ENGLISHISDK::OnAuthAccepted(const engine::Json& reply) {
    countryCode = JsonText(reply, "countryCode");
    Log::info(std::string(AuthName()) + "  countryCode  : " + countryCode);
}

// Unlike GetRealData, this leaves "userID" as plain text.
std::string ENGLISHISDK::SubmitText(const engine::Value& arg) const {
    std::string text = TextOf(arg);
    return text == "ServerName" ? ServerConfig::serverName : text;
}

void ENGLISHISDK::CommonSubmitData(const std::string& className, const Args& args) const {
    Log::info("CommonSubmitData:" + className);
    std::vector<std::string> texts;
    texts.reserve(args.size());
    for (const auto& arg : args) texts.push_back(SubmitText(arg));
    CallWithTexts(className, std::move(texts));
}

void ENGLISHISDK::PayFixed(const Args& args) {
    // The product is the fifth argument, so the size is checked before args[4] is read; a list of
    // four or fewer goes to "Pay".
    bool free = args.size() > 4 && TextOf(args[4]) == FreePurchaseProduct();
    CommonSubmitData(free ? "OnFreePurchase" : "Pay", args);
}

void ENGLISHISDK::OnGameScore(const Args& args) {
    CommonSubmitData("goGooglePlay", args);
}

void ENGLISHISDK::OnOpenCustomer(const Args& args) {
    CommonSubmitData("openCustomerService", args);
}

// Takes the first step that applies: close an open question, log out when the scene is not "main",
// or else tell the Lua side, which decides what follows.
void ENGLISHISDK::ENDoExit() {
    const std::string prefix = LogPrefix();
    Log::info(prefix + " DoExit");
    if (TipDialog::IsOpen() && TipDialog::type == kQuestionDialog) {
        TipDialog::destory();
        return;
    }
    const std::string& scene = engine::SceneManager::activeSceneName();
    Log::info(prefix + " DoExit : " + scene);
    if (scene != "main") {
        SDKInterface::Logout();
        return;
    }
    MsgUtil::dispatchToLua({"ON_RETURN_MAIN", scene});
}

// The question is shown with kQuestionDialog, the type ENDoExit looks for, so a further exit
// request closes it.
void ENGLISHISDK::DoGoogleExit() {
    TipDialog::Show("Whether to quit the game or not ?",
                    VoidCallback::bind(static_cast<const SDKBase*>(this), &SDKBase::Exit), {},
                    TextMgr::getUITranslation("confirm"), TextMgr::getUITranslation("cancel"), 2,
                    kQuestionDialog);
}
