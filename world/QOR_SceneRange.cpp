/*
 * Recomputes both view rectangles from one look-at point, so they change together and stay as they
 * are until the next update.
 */
#include "world/QOR_SceneRange.h"

#include "world/QOR_MapConfig.h"

ViewRect QOR_SceneRange::setting_viewRange;
ViewRect QOR_SceneRange::viewRange;
engine::Vector2 QOR_SceneRange::viewVec;

void QOR_SceneRange::updateViewRange(float x, float y) {
    viewVec = {x, y};
    float w = QOR_MapConfig::M_width;
    float h = QOR_MapConfig::M_height;
    viewRange = {x - w / 2, y - (h / 2 - QOR_MapConfig::CAM_DIFF_Z), w, h};
    constexpr float margin = 2;
    // The origin moves back by one margin and the size grows by two: a width of 20 becomes 24.
    setting_viewRange = {viewRange.x - margin, viewRange.y - margin, viewRange.width + 2 * margin,
                         viewRange.height + 2 * margin};
}

void QOR_SceneRange::reset() {
    setting_viewRange = {};
    viewRange = {};
    viewVec = {};
}
