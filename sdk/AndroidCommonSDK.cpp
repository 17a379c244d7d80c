/*
 * Passes login data to the account service's form and sends role events and purchases to the Java
 * side. The role and purchase overrides go through Submit, which fills in the placeholders, writes
 * a log line and makes the call. Login takes two steps that share realnametype: AddAuthFields
 * picks the value out of the login pairs, and OnAuthAccepted publishes it as a game setting.
 */
#include "sdk/AndroidCommonSDK.h"

#include "data/QOR_Language.h"
#include "engine/core/Log.h"
#include "engine/web/WebForm.h"
#include "resources/GameConfigParams.h"
#include "resources/ServerConfig.h"
#include "ui/TipDialog.h"

using engine::Log;

std::string AndroidCommonSDK::ORDER_NOTIFY_URL() {
    return ApiUrl("api/Charge/" + GameConfigParams::getParam(GameConfigParams::KEY_PLATFORM));
}

// Only a text that equals a placeholder exactly is replaced; order and count stay as given, so the
// Java side can rely on positions.
std::vector<std::string> AndroidCommonSDK::Mapped(const Args& args) {
    std::vector<std::string> texts;
    texts.reserve(args.size());
    for (const auto& arg : args) {
        std::string text = TextOf(arg);
        if (text == "ServerName") text = ServerConfig::serverName;
        if (text == "ORDER_NOTIFY_URL") text = ORDER_NOTIFY_URL();
        texts.push_back(std::move(text));
    }
    return texts;
}

// The operation name reaches only the log, which tells apart the role events that share one Java
// method. The line has to be built before the call, because the texts are moved into it.
void AndroidCommonSDK::Submit(const char* operation, const char* method, const Args& args) const {
    std::vector<std::string> texts = Mapped(args);
    std::string line = std::string(operation) + ":";
    for (const auto& text : texts) line += text + ",";
    Log::info(line);
    CallWithTexts(method, std::move(texts));
}

void AndroidCommonSDK::GetOrderId(const LuaDelegate& successCb, const LuaDelegate& errorCb,
                                  const Args& args) {
    Log::info("获取订单号:" + GET_ORDER_ID_URL());
    startRoutine(DoGetOrderId(GET_ORDER_ID_URL(), successCb, errorCb, args));
}

void AndroidCommonSDK::PayFixed(const Args& args) {
    Submit("PayFixed", "Pay", args);
}

void AndroidCommonSDK::SubmitExtendData(const Args& args) {
    Submit("SubmitExtendData", "SubmitExtendData", args);
}

void AndroidCommonSDK::CreateRole(const Args& args) {
    Submit("CreateRole", "SubmitExtendData", args);
}

void AndroidCommonSDK::UpgradeRole(const Args& args) {
    Submit("UpgradeRole", "SubmitExtendData", args);
}

void AndroidCommonSDK::UploadOnEnterServer(const Args& args) {
    Submit("UploadOnEnterServer", "SubmitExtendData", args);
}

void AndroidCommonSDK::UploadData(const Args& args) {
    Submit("UploadData", "SubmitExtendData", args);
}

void AndroidCommonSDK::CommonSubmitData(const Args& args) const {
    CallWithTexts("SubmitExtendData", Mapped(args));
}

// Asking again while a question is open closes that question instead of stacking a second one.
void AndroidCommonSDK::MyExit() {
    if (TipDialog::IsOpen() && TipDialog::type == kQuestionDialog) {
        TipDialog::destory();
        return;
    }
    TipDialog::Show(QOR_Language::getValue("107497"),
                    VoidCallback::bind(static_cast<const SDKBase*>(this), &SDKBase::Exit), {},
                    "确定", "取消", 2, kQuestionDialog);
}

void AndroidCommonSDK::AddAuthFields(engine::WebForm& form) {
    std::size_t i = 0;
    for (const auto& [key, value] : SplitPairs(loginAuthData.value_or(""))) {
        form.add(key, value);
        // The token's value is left blank in the log but still goes into the form.
        Log::info("param[" + std::to_string(i++) + "]:" + key + "=" +
                  (key == "token" ? std::string() : value));
        // Without such a pair the member keeps its earlier value, "-1" at first.
        if (key == "realnametype") realnametype = value;
    }
}

void AndroidCommonSDK::OnAuthAccepted(const engine::Json&) {
    GameConfigParams::setParam("realnametype", realnametype);
}
