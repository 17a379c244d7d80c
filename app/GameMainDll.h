#pragma once

#include "app/SceneBaseDll.h"

// A stub of the login scene; the client has no class "LoginAinmation2", so only the error log
// window is added.
class GameMainDll : public SceneBaseDll {
  protected:
    void dllHandler() override;
};
