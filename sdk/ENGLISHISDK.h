#pragma once

#include <string>

#include "sdk/SDKBase.h"

// The adapter of the English editions ("en", "enhuawei"), and the parent of the Vietnamese and
// Russian ones, which share its exit handling, store page and purchase rule.
class ENGLISHISDK : public SDKBase {
  public:
    static constexpr const char* kFreePurchaseProduct = "org.rpgclient.en.freepack1";

    void PayFixed(const Args& args) override;
    void OnGameScore(const Args& args);
    void OnOpenCustomer(const Args& args);
    void OnAccountBind(const Args&) {}
    // The Back button: withdraws the quit question, else logs in again outside the main scene
    // and leaves Back to the scripts inside it.
    void ENDoExit();
    void DoGoogleExit();

    std::string countryCode;

  protected:
    virtual const char* LogPrefix() const { return "EN"; }
    virtual const char* FreePurchaseProduct() const { return kFreePurchaseProduct; }
    // An argument's text as the Java side receives it.
    virtual std::string SubmitText(const engine::Value& arg) const;
    void CommonSubmitData(const std::string& className, const Args& args) const;
};
