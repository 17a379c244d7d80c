#pragma once

#include <string>

#include <vector>

#include "sdk/ENGLISHISDK.h"
#include "sdk/SDKInterface.h"

// The adapter of the Russian edition ("ru"): it sends the SDK's token to the login check,
// remembers each user's last token, gets the price table with the login, and buys free packages
// under the English product.
class RUSSIASDK : public ENGLISHISDK {
  public:
    // Key-value store entry that holds the latest price text.
    static constexpr const char* localprice = "russiaprice";

    RUSSIASDK();

    void Login() override;
    void OnAuthLogin(const std::string& data) override;
    void SubmitExtendData(const Args& args) override;
    void CreateRole(const Args& args) override;
    void UpgradeRole(const Args& args) override;
    void UploadOnEnterServer(const Args& args) override;
    void ShowRUSdkMenu(const Args&) { UserCenter(); }
    // Package id to (id, amount, currency, image); a package lacking a member is left out.
    static std::vector<SDKInterface::PriceEntry> ReadPriceTable(const std::string& text);

    // The SDK delivered, for the same user, the token remembered from an earlier login.
    bool bType = false;

  protected:
    const char* LogPrefix() const override { return "RU"; }
    const char* AuthName() const override { return "RUSSIA"; }
    // The user identifier too is filled in for the Java side.
    std::string SubmitText(const engine::Value& arg) const override;

    void AddAuthFields(engine::WebForm& form) override;
    bool KeepsLoginData() override;
    void OnAuthAccepted(const engine::Json& reply) override;
    void OnAuthRefused() override;

  private:
    // Logs in again from the data already held instead of asking the SDK.
    static bool NoAuthType();
    // Sets bType when the user's remembered token is the current one, then remembers it.
    void RememberToken();
    // The method named by the last argument, with all arguments.
    void SubmitNamedByLast(const Args& args) const;
};
