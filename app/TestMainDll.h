#pragma once

#include "app/SceneBaseDll.h"

// The main scene's stub: the loader and the error log window.
class TestMainDll : public SceneBaseDll {
  protected:
    void dllHandler() override;
};
