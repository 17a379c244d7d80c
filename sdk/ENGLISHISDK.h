#pragma once

#include <string>

#include "sdk/SDKBase.h"

// The adapter of the English editions ("en", "enhuawei"), and the parent of the Vietnamese and
// Russian ones, which share its exit handling, store page and purchase rule.
class ENGLISHISDK : public SDKBase {
  public:
    // Launch setting of the store product bought as a free purchase, and its default.
    static constexpr const char* kFreePurchaseSetting = "FREE_PURCHASE_EN";
    static constexpr const char* kFreePurchaseProduct = "org.rpgclient.en.freepack1";
    // The visitor flag of the latest login data.
    static inline std::string vistor = "2";

    ENGLISHISDK();

    void OnAuthLogin(const std::string& data) override;
    void DoAuthLogin() override { StartAuthLogin(); }
    void GetOrderId(const LuaDelegate& successCb, const LuaDelegate& errorCb,
                    const Args& args) override;
    void SubmitExtendData(const Args& args) override;
    void CreateRole(const Args& args) override;
    void UploadOnEnterServer(const Args& args) override;
    void PayFixed(const Args& args) override;
    // Calls the Java method named by the last argument with the texts of the others.
    void CommonCall(const Args& args) const;
    void OnGameScore(const Args& args);
    void OnOpenCustomer(const Args& args);
    void OnAccountBind(const Args&) {}
    // The Back button: withdraws the quit question, else logs in again outside the main scene
    // and leaves Back to the scripts inside it.
    void ENDoExit();
    void DoGoogleExit();
    void OnSetRoleDataSuccess(const std::string& info);
    // "ServerName" and "userID" stand for the server's name and the user identifier.
    static std::string GetRealData(const std::string& str);

    std::string countryCode;

  protected:
    // The Russian adapter answers its own set of Java messages.
    struct WithoutEditionMessages {};
    explicit ENGLISHISDK(WithoutEditionMessages) {}

    virtual const char* LogPrefix() const { return "EN"; }
    // The name in the login check's log lines.
    virtual const char* AuthName() const { return "ENGLISH"; }
    virtual std::string FreePurchaseProduct() const;
    // An argument's text as the Java side receives it.
    virtual std::string SubmitText(const engine::Value& arg) const;
    void CommonSubmitData(const std::string& className, const Args& args) const;
    // Whether the last argument names one of the two purchase extras.
    static bool IsExtraCall(const Args& args);
    // The setting's value, else the default.
    static std::string SettingOr(const char* setting, const char* fallback);

    void AddAuthFields(engine::WebForm& form) override;
    std::string AuthErrorLog() const override;
    std::string AuthTextLog() const override;
    void OnAuthAccepted(const engine::Json& reply) override;
};
