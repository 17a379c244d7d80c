#include "sdk/ENGLISHISDK.h"

#include <vector>

#include "core/MsgUtil.h"
#include "data/TextMgr.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "resources/ServerConfig.h"
#include "sdk/SDKInterface.h"
#include "ui/TipDialog.h"

using engine::Log;

std::string ENGLISHISDK::SubmitText(const engine::Value& arg) const {
    std::string text = TextOf(arg);
    return text == "ServerName" ? ServerConfig::serverName : text;
}

void ENGLISHISDK::CommonSubmitData(const std::string& className, const Args& args) const {
    Log::info("CommonSubmitData:" + className);
    std::vector<std::string> texts;
    texts.reserve(args.size());
    for (const auto& arg : args) texts.push_back(SubmitText(arg));
    Call(className, {std::move(texts)});
}

void ENGLISHISDK::PayFixed(const Args& args) {
    bool free = args.size() > 4 && TextOf(args[4]) == FreePurchaseProduct();
    CommonSubmitData(free ? "OnFreePurchase" : "Pay", args);
}

void ENGLISHISDK::OnGameScore(const Args& args) {
    CommonSubmitData("goGooglePlay", args);
}

void ENGLISHISDK::OnOpenCustomer(const Args& args) {
    CommonSubmitData("openCustomerService", args);
}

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

void ENGLISHISDK::DoGoogleExit() {
    TipDialog::Show("Whether to quit the game or not ?",
                    VoidCallback::bind(static_cast<const SDKBase*>(this), &SDKBase::Exit), {},
                    TextMgr::getUITranslation("confirm"), TextMgr::getUITranslation("cancel"), 2,
                    kQuestionDialog);
}
