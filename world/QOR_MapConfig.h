#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Vector2.h"

class MapData;

// The map and camera metrics shared by the renderer, the camera, the map queries, the entities
// and the UI: remeasured from the map when one is loaded and from the screen when its size is
// taken. Sizes are world units unless named pixels.
class QOR_MapConfig {
  public:
    QOR_MapConfig() = default;

    static std::int32_t bgHeight;
    static std::int32_t bgWidth;
    static constexpr std::int32_t CAM_ANGLE = 32;
    static const double CAM_ANGLE_R;
    static const float CAM_DIFF_Z;
    static constexpr float CAM_OFFSET_Y = -4;
    static constexpr float CAM_OFFSET_Z = 5.7f;
    static const double CAM_SIN;
    static const float CAM_TAN;
    static float cellHeight;
    static double cellLen;
    static float cellWidth;
    static constexpr std::int32_t DEFAULT_H_HEIGHT = 405;
    static constexpr std::int32_t DEFAULT_H_WIDTH = 720;
    static constexpr std::int32_t DEFAULT_HEIGHT = 810;
    static constexpr std::int32_t DEFAULT_WIDTH = 1440;
    static engine::Vector2 displayOffset;
    static float height;
    static std::int32_t imageCol;
    static std::int32_t imageRow;
    static bool isInitMap;
    static float M_height;
    static float M_width;
    static std::int32_t screenImageCol;
    static std::int32_t screenImageRow;
    static float sliceHeight;
    static float sliceWidth;
    static const std::array<std::string, 3> uiroot;
    static float V_height;
    static float V_width;
    static float width;
    static constexpr std::int32_t scale = 100;
    static constexpr float viewScale = 1.125f;

    static void updateMapData(const MapData& mapData);
    // From the screen size of engine::Application; also sets GlobalVar::scaleRatio.
    static void updateScreen();
    // Whole degrees from -180 to 180, 0 along +x, 90 along +y.
    static std::int32_t getDirectionByPoint(engine::Vector2 p1, engine::Vector2 p2);
    static std::int32_t getDirectionByXY(float x1, float y1, float x2, float y2);
    static std::int32_t getDirectionByRadians(double radians);

    // Back to the values at start (between tests).
    static void reset();

  private:
    static void updateScreenSlices();
};
