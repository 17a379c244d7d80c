#pragma once

#include "app/SceneBaseDll.h"

// The role screen's stub; the client has no class of that name.
class GameRoleDll : public SceneBaseDll {
  protected:
    void dllHandler() override;
};
