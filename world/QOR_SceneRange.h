#pragma once

#include <any>

#include "engine/core/Vector2.h"
#include "world/ViewRect.h"

// The world rectangle the camera shows and a larger one, grown by 2 world units on every side,
// that decides whether things near the view should load.
class QOR_SceneRange {
  public:
    static ViewRect setting_viewRange;
    static ViewRect viewRange;
    static engine::Vector2 viewVec;

    // Around the camera's look-at point, from QOR_MapConfig::M_width and M_height.
    static void updateViewRange(float x, float y);
    static bool isInView(float x, float y) { return viewRange.contains(x, y); }
    static bool isInSettingView(float x, float y) { return setting_viewRange.contains(x, y); }

    // The scripts' set-up call; the ranges need nothing from it.
    static void init(const std::any&) {}

    // Back to zero (between tests).
    static void reset();
};
