/*
 * Reuses the English adapter for the Vietnamese edition, overriding only the log and authorisation
 * names and the free-purchase product, which a setting of its own can name.
 */
#pragma once

#include <string>

#include "sdk/ENGLISHISDK.h"

// The adapter of the Vietnamese edition ("vn").
class VNSDK : public ENGLISHISDK {
  public:
    static constexpr const char* kFreePurchaseSetting = "FREE_PURCHASE_VN";
    static constexpr const char* kFreePurchaseProduct = "org.rpgclient.vn.freepack1";

  protected:
    const char* LogPrefix() const override { return "VN"; }
    const char* AuthName() const override { return "VN"; }
    std::string FreePurchaseProduct() const override {
        return SettingOr(kFreePurchaseSetting, kFreePurchaseProduct);
    }
};
