/*
 * Picks one channel adapter at start-up and forwards the client's channel operations to it. Init
 * reads the platform name, attaches the matching adapter to an object that outlives scene loads,
 * and keeps it in sdkScript for the later calls. An operation with a hot-fix hook asks Hacked
 * first and goes on to the adapter only when that returns false; several also require certain
 * platform names. Without an adapter the native step does nothing. All state is static, so reset
 * has to run before Init can choose again.
 */
#include "sdk/SDKInterface.h"

#include <charconv>

#include "core/SceneData.h"
#include "core/StringUtil.h"
#include "data/QOR_Language.h"
#include "data/TextMgr.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "interp/host/ScriptManager.h"
#include "resources/GameConfigParams.h"
#include "sdk/ENGLISHISDK.h"
#include "sdk/RUSSIASDK.h"
#include "sdk/VNSDK.h"
#include "ui/TipDialog.h"

using engine::Log;

namespace {

// Each instantiation has the signature of AdapterFactory, so sdkTypes can hold plain function
// pointers and no adapter is created until its entry is called.
template <typename Adapter>
SDKBase* attach(engine::GameObject& sdkObject) {
    return sdkObject.addComponent<Adapter>();
}

// The adapter as its edition's class; null when another one is attached.
template <typename Edition>
Edition* edition() {
    return dynamic_cast<Edition*>(SDKInterface::sdkScript.get());
}

// Compares the whole name, case included: "en" does not match "enhuawei".
bool is(const char* key) {
    return SDKInterface::REAL_PLATFORM == key;
}

}  // namespace

std::string SDKInterface::StringRandomSeed() {
    std::string seed = GameConfigParams::getParam(StringUtil::RandomSeedSetting);
    return seed.empty() ? kDefaultStringRandomSeed : seed;
}

// Fills the table once and returns at once afterwards. CUR_PLATFORM and DoAuthLogin call it too,
// so their lookups work even when Init has not run.
void SDKInterface::InitData() {
    if (!sdkTypes.empty()) return;
    sdkTypes[PLATFORM_ENGLISH] = &attach<ENGLISHISDK>;
    sdkTypes[PLATFORM_ENHUAWEI] = &attach<ENGLISHISDK>;
    sdkTypes[PLATFORM_VIETNAM] = &attach<VNSDK>;
    sdkTypes[PLATFORM_RUSSIA] = &attach<RUSSIASDK>;
}

// The flag is set before any work, so a second call returns at once even when the first one ended
// without an adapter. The platform name must be read before the table lookup and before every is()
// test below it.
void SDKInterface::Init() {
    if (isInit) return;
    isInit = true;
    UseSDKLogin = true;
    InitData();
    engine::GameObject* sdkObject = engine::GameObject::create(kSdkObjectName);
    // Keeps the adapter's object through scene changes, as sdkScript is set only here and is used
    // for the rest of the run.
    engine::SceneManager::dontDestroyOnLoad(sdkObject);
    REAL_PLATFORM = GameConfigParams::getParam(GameConfigParams::KEY_PLATFORM);
    Log::info("当前渠道: " + REAL_PLATFORM);
    // A name without an entry, such as "ko" or "hk", gets a plain SDKBase and turns UseSDKLogin
    // off, so later calls still have an object to go to.
    if (auto found = sdkTypes.find(REAL_PLATFORM); found != sdkTypes.end()) {
        sdkScript = found->second(*sdkObject);
    } else {
        UseSDKLogin = false;
        Log::info("不使用特殊SDK");
        sdkScript = sdkObject->addComponent<SDKBase>();
    }
    SDKBase* adapter = sdkScript.get();
    // A prefix test, unlike IsEnglishEdition: both "en" and "enhuawei" make it true.
    IsEn = REAL_PLATFORM.starts_with(PLATFORM_ENGLISH);
    if (adapter && (IsEn || is(PLATFORM_VIETNAM) || is(PLATFORM_RUSSIA))) {
        GameConfigParams::setParam("CUR_PLATFORM_SECOND", adapter->GetPlatformName());
    }
    GameConfigParams::setParam("channeltype", "");
    // isInit stays true and IsSDKInit stays false here, so another Init call does not try again.
    if (!adapter) {
        Log::error("sdk脚本创建失败");
        return;
    }
    ClickAppIcon();
    IsSDKInit = adapter->IsInitSuccess();
    Log::info(std::string("SDKInterface Init----------\t") + (IsSDKInit ? "True" : "False"));
    // IsSDKInit holds the answer from before this second attempt and is not refreshed here.
    if (!IsSDKInit) adapter->ReInitSDK();
}

// Names without an adapter of their own are reported as "default": "ru" stays "ru", while "ko"
// becomes "default". With OPEN_EDITORTEST at "1" the configured name comes back as it is, so "ko"
// stays "ko".
std::string SDKInterface::CUR_PLATFORM() {
    InitData();
    if (GameConfigParams::getParam("OPEN_EDITORTEST") == "1") return REAL_PLATFORM;
    return sdkTypes.contains(REAL_PLATFORM) ? REAL_PLATFORM : PLATFORM_DEFAULT;
}

// The whole text has to be one integer that fits an int, otherwise the result is 1. "12" gives 12
// and "-3" gives -3, while an empty text, "12a", "+5" and a number too large all give 1. The end
// pointer check is what rejects "12a", because from_chars alone would accept its leading 12.
int SDKInterface::PlatformId() {
    std::string text = GameConfigParams::getParam("PLATFORM_ID");
    int id = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return 1;
    return id;
}

bool SDKInterface::IsPackageAll() {
    return SceneData::isPackageAll;
}

void SDKInterface::IsPackageAll(bool all) {
    SceneData::isPackageAll = all;
}

bool SDKInterface::IsWifi() {
    return engine::Application::networkReachability() ==
           engine::NetworkReachability::ViaLocalAreaNetwork;
}

void SDKInterface::ClickAppIcon() {
    Log::info("平台未添加ClickAppIcon接口:" + REAL_PLATFORM);
}

bool SDKInterface::IsSupportLogout() {
    SDKBase* adapter = sdkScript.get();
    return adapter && adapter->IsSupportLogout();
}

// Asks the player first; the adapter's Logout runs from the dialog's confirm callback.
// IsSupportLogout is false for a null adapter, so the pointer bound below is not null.
void SDKInterface::Logout() {
    if (!IsSupportLogout()) {
        Log::info("平台不需要游戏内置Logout按钮:" + REAL_PLATFORM);
        return;
    }
    Log::info("平台未添加Logout界面的接口，只添加了确定退出的接口:" + REAL_PLATFORM);
    TipDialog::Show(
        QOR_Language::getValue("107498"),
        VoidCallback::bind(static_cast<const SDKBase*>(sdkScript.get()), &SDKBase::Logout), {},
        TextMgr::getUITranslation("确定"), TextMgr::getUITranslation("取消"), 2,
        SDKBase::kQuestionDialog);
}

// With an empty tip the return happens within this call; otherwise it waits for the dialog's
// callback, so callers can't assume it is done when this returns.
void SDKInterface::ReturnLogin(const std::string& tip) {
    if (tip.empty()) {
        DoReturnLogin();
        return;
    }
    TipDialog::Show(tip, &SDKInterface::DoReturnLogin, {}, TextMgr::getUITranslation("确定"),
                    std::nullopt, 1, SDKBase::kQuestionDialog);
}

// An adapter without logout support skips Logout and has its success handler called directly, so
// both kinds can bring the player back to the login.
void SDKInterface::DoReturnLogin() {
    SDKBase* adapter = sdkScript.get();
    if (!adapter) return;
    if (adapter->IsSupportLogout()) {
        adapter->Logout();
    } else {
        adapter->OnLogoutSuccess();
    }
}

// Works like ReturnLogin: an empty tip exits at once, any other text is shown first and the exit
// follows from the callback.
void SDKInterface::ForcibleExit(const std::string& tip) {
    if (tip.empty()) {
        DoForcibleExit();
        return;
    }
    TipDialog::Show(tip, &SDKInterface::DoForcibleExit, {}, TextMgr::getUITranslation("退出游戏"),
                    std::nullopt, 1, SDKBase::kQuestionDialog);
}

void SDKInterface::DoForcibleExit() {
    if (SDKBase* adapter = sdkScript.get()) adapter->ConfirmExit();
}

// The scan does not stop at a match, so the last of several entries with the same identifier wins.
// The result is a copy that stays valid when Ru_pricedata changes, and is empty when nothing
// matches.
std::optional<SDKInterface::PriceEntry> SDKInterface::GetPricedatabyid(std::string_view packid) {
    std::optional<PriceEntry> found;
    for (const auto& entry : Ru_pricedata) {
        if (entry[0] == packid) found = entry;
    }
    return found;
}

bool SDKInterface::Hacked(const char* hook) {
    return ScriptManager::Instance().HackSdkFunction(hook);
}

// The hook is passed only its name, so the arguments must be in tempArgs before the call. Those
// left behind by a declined WhenHandled operation remain until the next operation with arguments
// replaces them or reset clears them; the overload without arguments does not touch them.
bool SDKInterface::Hacked(const char* hook, const Args& args, ClearArgs clear) {
    tempArgs = args;
    bool handled = Hacked(hook);
    if (handled || clear == ClearArgs::Always) tempArgs.reset();
    return handled;
}

bool SDKInterface::IsEnglishEdition() {
    return is(PLATFORM_ENGLISH) || is(PLATFORM_ENHUAWEI);
}

bool SDKInterface::IsStoreEdition() {
    return IsEnglishEdition() || is(PLATFORM_VIETNAM) || is(PLATFORM_RUSSIA);
}

void SDKInterface::Login() {
    if (Hacked("HackLogin")) return;
    if (SDKBase* adapter = sdkScript.get()) adapter->Login();
}

// InitData comes first because the table decides below: the plain SDKBase attached for an unlisted
// platform is not asked to log in here.
void SDKInterface::DoAuthLogin() {
    InitData();
    if (Hacked("HackAuthLogin")) return;
    SDKBase* adapter = sdkScript.get();
    if (adapter && sdkTypes.contains(REAL_PLATFORM)) adapter->DoAuthLogin();
}

// The name serves both as the hook's name and in the log line. By the time the adapter runs,
// tempArgs is empty again, so the arguments are passed to it directly.
void SDKInterface::RoleData(const char* name, const Args& args,
                            void (SDKBase::*operation)(const Args&)) {
    if (Hacked(name, args)) return;
    SDKBase* adapter = sdkScript.get();
    if (adapter && IsStoreEdition()) {
        (adapter->*operation)(args);
        return;
    }
    Log::info(std::string("平台未添加") + name + "接口:" + REAL_PLATFORM);
}

void SDKInterface::SubmitExtendData(const Args& args) {
    Log::info("SubmitExtendData");
    RoleData("SubmitExtendData", args, &SDKBase::SubmitExtendData);
}

void SDKInterface::ChangeUser() {
    if (Hacked("ChangeUser")) return;
    if (SDKBase* adapter = sdkScript.get()) adapter->ChangeUser();
}

void SDKInterface::CreateRole(const Args& args) {
    RoleData("CreateRole", args, &SDKBase::CreateRole);
}

void SDKInterface::UpgradeRole(const Args& args) {
    RoleData("UpgradeRole", args, &SDKBase::UpgradeRole);
}

void SDKInterface::UploadOnEnterServer(const Args& args) {
    RoleData("UploadOnEnterServer", args, &SDKBase::UploadOnEnterServer);
}

// There is no native step: when the hook declines, nothing more happens. UploadData, ShowMenu,
// HideMenu and PayUnFixed work the same way.
void SDKInterface::FacebookShare(const Args& args) {
    Hacked("OnFacebookShare", args, ClearArgs::WhenHandled);
}

// VNSDK derives from ENGLISHISDK, so the cast also succeeds for "vn".
void SDKInterface::GameScore(const Args& args) {
    if (Hacked("OnGameScore", args, ClearArgs::WhenHandled)) return;
    if (!IsEnglishEdition() && !is(PLATFORM_VIETNAM)) return;
    if (auto* adapter = edition<ENGLISHISDK>()) adapter->OnGameScore(args);
}

void SDKInterface::OpenCustomer(const Args& args) {
    if (Hacked("OnOpenCustomer", args, ClearArgs::WhenHandled)) return;
    // The cast alone would let the Vietnamese adapter through, so this platform test is what
    // limits the call to the two English editions.
    if (!IsEnglishEdition()) return;
    if (auto* adapter = edition<ENGLISHISDK>()) adapter->OnOpenCustomer(args);
}

void SDKInterface::AccountBind(const Args& args) {
    if (Hacked("OnAccountBind", args, ClearArgs::WhenHandled)) return;
    if (!IsEnglishEdition() && !is(PLATFORM_VIETNAM)) return;
    if (auto* adapter = edition<ENGLISHISDK>()) adapter->OnAccountBind(args);
}

// An empty string covers three cases: the hook handled the call, the edition is not English, or
// the adapter has no code set.
std::string SDKInterface::GetEncountryCode(const Args& args) {
    if (Hacked("OnGetcountryCode", args, ClearArgs::WhenHandled)) return {};
    auto* adapter = edition<ENGLISHISDK>();
    return adapter && IsEnglishEdition() ? adapter->countryCode : std::string();
}

void SDKInterface::UploadData(const Args& args) {
    Hacked("UploadData", args);
}

void SDKInterface::ShowMenu() {
    Hacked("ShowMenu");
}

void SDKInterface::HideMenu() {
    Hacked("HideMenu");
}

void SDKInterface::UserCenter() {
    if (Hacked("UserCenter")) return;
    if (SDKBase* adapter = sdkScript.get()) adapter->UserCenter();
}

void SDKInterface::PayFixed(const Args& args) {
    if (Hacked("PayFixed", args)) return;
    if (!IsStoreEdition()) return;
    if (auto* adapter = edition<ENGLISHISDK>()) adapter->PayFixed(args);
}

void SDKInterface::PayUnFixed(const Args& args) {
    Hacked("PayUnFixed", args);
}

// The hook can read the arguments from tempArgs but is not given the two callbacks; they go to the
// adapter, and only when the hook declines.
void SDKInterface::GetOrderId(const SDKBase::LuaDelegate& successCb,
                              const SDKBase::LuaDelegate& errorCb, const Args& args) {
    Log::info("GetOrderId: " + REAL_PLATFORM);
    if (Hacked("GetOrderId", args)) {
        Log::info("return REAL_PLATFORM: " + REAL_PLATFORM);
        return;
    }
    Log::info("REAL_PLATFORM: " + REAL_PLATFORM);
    SDKBase* adapter = sdkScript.get();
    if (adapter && IsStoreEdition()) adapter->GetOrderId(successCb, errorCb, args);
}

// Store editions leave through ENDoExit, any other adapter through the general DoExit.
void SDKInterface::DoExit() {
    if (Hacked("DoExit")) return;
    SDKBase* adapter = sdkScript.get();
    if (!adapter) return;
    auto* storeEdition = edition<ENGLISHISDK>();
    if (storeEdition && IsStoreEdition()) {
        storeEdition->ENDoExit();
        return;
    }
    adapter->DoExit();
}

void SDKInterface::DoGoogleExit() {
    if (Hacked("DoGoogleExit")) return;
    if (!IsStoreEdition()) return;
    if (auto* adapter = edition<ENGLISHISDK>()) adapter->DoGoogleExit();
}

// Goes straight to the Russian adapter without asking the hook.
void SDKInterface::ShowSdkMenu(const Args& args) {
    if (!is(PLATFORM_RUSSIA)) return;
    if (auto* adapter = edition<RUSSIASDK>()) adapter->ShowRUSdkMenu(args);
}

// Drops the reference but does not destroy the SDK object, so the scene has to be reset as well,
// or the next Init adds a second object beside the old one.
void SDKInterface::reset() {
    REAL_PLATFORM.clear();
    sdkScript = nullptr;
    isInit = false;
    IsSDKInit = false;
    UseSDKLogin = true;
    tempArgs.reset();
    sdkTypes.clear();
    sdkcontrolMsg = "null";
    IsEn = false;
    Ru_pricedata.clear();
}
