#pragma once

#include <string>
#include <vector>

#include "sdk/SDKBase.h"

// A generic Android adapter: every pair of the SDK's login data goes to the account service,
// role data and purchases go to the Java side under two fixed method names. No edition key
// names it; an edition that registers it gets this behaviour.
class AndroidCommonSDK : public SDKBase {
  public:
    // Where the account service receives the channel's payment notices.
    static std::string ORDER_NOTIFY_URL();

    void DoAuthLogin() override { StartAuthLogin(); }
    void GetOrderId(const LuaDelegate& successCb, const LuaDelegate& errorCb,
                    const Args& args) override;
    void PayFixed(const Args& args) override;
    void SubmitExtendData(const Args& args) override;
    void CreateRole(const Args& args) override;
    void UpgradeRole(const Args& args) override;
    void UploadOnEnterServer(const Args& args) override;
    void UploadData(const Args& args) override;
    void CommonSubmitData(const Args& args) const;
    // The quit question of this adapter; nothing in the client calls it.
    void MyExit();

    std::string realnametype = "-1";

  protected:
    void AddAuthFields(engine::WebForm& form) override;
    void OnAuthAccepted(const engine::Json& reply) override;

  private:
    // The texts of the arguments, "ServerName" and "ORDER_NOTIFY_URL" filled in.
    static std::vector<std::string> Mapped(const Args& args);
    // Logs the operation with its texts, then sends them to the Java method.
    void Submit(const char* operation, const char* method, const Args& args) const;
};
