#pragma once

#include "sdk/ENGLISHISDK.h"

// The adapter of the Russian edition ("ru"); it buys free packages under the English product.
class RUSSIASDK : public ENGLISHISDK {
  public:
    void ShowRUSdkMenu(const Args&) { UserCenter(); }

  protected:
    const char* LogPrefix() const override { return "RU"; }
    // The user identifier too is filled in for the Java side.
    std::string SubmitText(const engine::Value& arg) const override;
};
