#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Ref.h"
#include "sdk/SDKBase.h"

namespace engine {
class GameObject;
}

// The static facade through which the client, the scripts and the hot-fix code reach the
// channel SDK. Init picks the edition's adapter once; every channel operation is first offered
// to the hot-fix code (ScriptManager::HackSdkFunction) and runs natively only when it declines.
// Main thread only.
class SDKInterface {
  public:
    using Args = SDKBase::Args;
    using AdapterFactory = SDKBase* (*)(engine::GameObject& sdkObject);
    // Package identifier, amount, currency, image.
    using PriceEntry = std::array<std::string, 4>;

    static constexpr const char* PLATFORM_DEFAULT = "default";
    static constexpr const char* PLATFORM_KOREA = "ko";
    static constexpr const char* PLATFORM_HONGKONG = "hk";
    static constexpr const char* PLATFORM_ENGLISH = "en";
    static constexpr const char* PLATFORM_ENHUAWEI = "enhuawei";
    static constexpr const char* PLATFORM_VIETNAM = "vn";
    static constexpr const char* PLATFORM_RUSSIA = "ru";
    static constexpr const char* kSdkObjectName = "SDKInterface";
    // The string scrambler's key when the launch setting does not give one.
    static constexpr const char* kDefaultStringRandomSeed = "Qmvr";

    static inline std::string REAL_PLATFORM;
    static inline engine::Ref<SDKBase> sdkScript;
    static inline bool isInit = false;
    static inline bool IsSDKInit = false;
    static inline bool UseSDKLogin = true;
    // The arguments of the operation being offered to the hot-fix hook; none otherwise.
    static inline std::optional<Args> tempArgs;
    static inline std::map<std::string, AdapterFactory, std::less<>> sdkTypes;
    static inline std::string sdkcontrolMsg = "null";
    static inline bool IsEn = false;
    static inline std::vector<PriceEntry> Ru_pricedata;

    // The string scrambler's key as the scripts see it (four letters): the scrambler's launch
    // setting (StringUtil::RandomSeedSetting), else the default.
    static std::string StringRandomSeed();

    static void Init();
    static void InitData();
    static std::string CUR_PLATFORM();
    static int PlatformId();
    static bool IsPackageAll();
    static void IsPackageAll(bool all);
    static bool IsWifi();
    static void ClickAppIcon();
    static bool IsSupportLogout();
    static void Logout();
    static void ReturnLogin(const std::string& tip);
    static void DoReturnLogin();
    static void ForcibleExit(const std::string& tip);
    static void DoForcibleExit();
    static std::optional<PriceEntry> GetPricedatabyid(std::string_view packid);
    static void Print(const std::string&) {}
    static void OpenCSCenter() {}

    static void Login();
    static void DoAuthLogin();
    static void SubmitExtendData(const Args& args);
    static void ChangeUser();
    static void CreateRole(const Args& args);
    static void UpgradeRole(const Args& args);
    static void UploadOnEnterServer(const Args& args);
    static void FacebookShare(const Args& args);
    static void GameScore(const Args& args);
    static void OpenCustomer(const Args& args);
    static void AccountBind(const Args& args);
    static std::string GetEncountryCode(const Args& args);
    static void UploadData(const Args& args);
    static void ShowMenu();
    static void HideMenu();
    static void UserCenter();
    static void PayFixed(const Args& args);
    static void PayUnFixed(const Args& args);
    static void GetOrderId(const SDKBase::LuaDelegate& successCb,
                           const SDKBase::LuaDelegate& errorCb, const Args& args);
    static void DoExit();
    static void DoGoogleExit();
    static void ShowSdkMenu(const Args& args);

    // Start-up state again (tests); the SDK object itself belongs to the scene.
    static void reset();

  private:
    enum class ClearArgs { Always, WhenHandled };
    // Asks the hot-fix hook; the arguments sit in tempArgs while it runs, and stay there
    // afterwards for WhenHandled operations the hook declined.
    static bool Hacked(const char* hook);
    static bool Hacked(const char* hook, const Args& args, ClearArgs clear = ClearArgs::Always);
    // "en", "enhuawei", "vn" and "ru": the editions with adapters of their own.
    static bool IsStoreEdition();
    // "en" and "enhuawei".
    static bool IsEnglishEdition();
    // Offers a role-data operation to the hook, then to the store edition's adapter.
    static void RoleData(const char* name, const Args& args,
                         void (SDKBase::*operation)(const Args&));
};
