#pragma once

#include "app/SceneBaseDll.h"

// The login panel's stub of the login scene.
class GameLoginDll : public SceneBaseDll {
  protected:
    void dllHandler() override;
};
