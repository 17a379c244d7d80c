#pragma once

#include "sdk/ENGLISHISDK.h"

// The adapter of the Vietnamese edition ("vn").
class VNSDK : public ENGLISHISDK {
  public:
    static constexpr const char* kFreePurchaseProduct = "org.rpgclient.vn.freepack1";

  protected:
    const char* LogPrefix() const override { return "VN"; }
    const char* FreePurchaseProduct() const override { return kFreePurchaseProduct; }
};
