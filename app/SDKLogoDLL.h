#pragma once

#include "app/SceneBaseDll.h"

// The logo step's stub, added by the first-scene component.
class SDKLogoDLL : public SceneBaseDll {
  protected:
    void dllHandler() override;
};
