/*
 * Keeps the shared sizes of the map, its cells, its background slices and the visible area as
 * static values that start from fixed defaults. updateMapData refreshes the map side and
 * updateScreen the screen side. Both call updateScreenSlices, which combines the two, so its
 * counts come out the same whichever runs first. The direction helpers are separate and touch none
 * of this state.
 */
#include "world/QOR_MapConfig.h"

#include <cmath>

#include "core/GlobalVar.h"
#include "core/QOR_MathUtil.h"
#include "engine/platform/Application.h"
#include "world/MapData.h"
#include "world/Rounding.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kWideAspect = 1.7778f;

// Slices to cover a length: a map that overhangs its last slice by less than a tenth of a slice
// gets no further slice.
std::int32_t sliceCount(double slices) {
    // 6.05 slices give 6, while 6.2 give 7.
    double whole = std::floor(slices);
    return truncToInt(slices - whole < static_cast<double>(0.1f) ? whole : std::ceil(slices));
}

}  // namespace

const double QOR_MapConfig::CAM_ANGLE_R = CAM_ANGLE * kPi / 180;
const double QOR_MapConfig::CAM_SIN = std::sin(CAM_ANGLE_R);
const float QOR_MapConfig::CAM_TAN = static_cast<float>(std::tan(CAM_ANGLE_R));
const float QOR_MapConfig::CAM_DIFF_Z =
    static_cast<float>(CAM_OFFSET_Y / std::tan(CAM_ANGLE_R) + CAM_OFFSET_Z);
const std::array<std::string, 3> QOR_MapConfig::uiroot = {"UI Root (2D)", "CodeUpdate",
                                                          "AutoUpdate"};

std::int32_t QOR_MapConfig::bgHeight;
std::int32_t QOR_MapConfig::bgWidth;
float QOR_MapConfig::cellHeight;
double QOR_MapConfig::cellLen;
float QOR_MapConfig::cellWidth;
engine::Vector2 QOR_MapConfig::displayOffset;
float QOR_MapConfig::height;
std::int32_t QOR_MapConfig::imageCol;
std::int32_t QOR_MapConfig::imageRow;
bool QOR_MapConfig::isInitMap;
float QOR_MapConfig::M_height;
float QOR_MapConfig::M_width;
std::int32_t QOR_MapConfig::screenImageCol;
std::int32_t QOR_MapConfig::screenImageRow;
float QOR_MapConfig::sliceHeight;
float QOR_MapConfig::sliceWidth;
float QOR_MapConfig::V_height;
float QOR_MapConfig::V_width;
float QOR_MapConfig::width;

namespace {
// The start values are set in one place, after the constants above.
const bool startValuesSet = (QOR_MapConfig::reset(), true);
}  // namespace

void QOR_MapConfig::reset() {
    bgHeight = 30;
    bgWidth = 30;
    cellHeight = 0.3f;
    cellLen = 0;
    cellWidth = 0.3f;
    displayOffset = {};
    height = 0;
    imageCol = 20;
    imageRow = 20;
    isInitMap = false;
    M_height = 0;
    M_width = 0;
    screenImageCol = 0;
    screenImageRow = 0;
    sliceWidth = 3.06f;
    // Divides by CAM_SIN, so the startup call to reset has to come after that constant's
    // definition; it also needs sliceWidth set first.
    sliceHeight = static_cast<float>(sliceWidth / CAM_SIN);
    V_height = 7.2f;
    V_width = 12.8f;
    width = 0;
}

void QOR_MapConfig::updateMapData(const MapData& mapData) {
    // A tileSize of 256 gives a width of 3.06, and 512 gives 6.12.
    sliceWidth = mapData.tileSize * (1.0f / 256) * 3.06f;
    sliceHeight = static_cast<float>(sliceWidth / CAM_SIN);
    width = mapData.gridWidth * 0.01f;
    height = mapData.gridHeight * 0.01f;
    cellWidth = mapData.cellWidth * 0.01f;
    cellHeight = mapData.cellHeight * 0.01f;
    // Needs the slice sizes set above; the visible size is whatever updateScreen or reset left.
    updateScreenSlices();
    // With slices of 3.06, a gridWidth of 3000 is 30 / 3.06 = 9.8 and takes 10 columns; 2760 gives
    // 9.02 and stays at 9.
    imageCol = sliceCount(static_cast<double>(width) / sliceWidth);
    imageRow = sliceCount(static_cast<double>(height) / sliceHeight);
    isInitMap = true;
}

void QOR_MapConfig::updateScreenSlices() {
    // Each started slice counts here, without the tolerance of sliceCount: 12.8 / 3.06 = 4.18
    // makes 5 columns.
    screenImageRow = truncToInt(std::ceil(static_cast<double>(V_height) / sliceHeight));
    screenImageCol = truncToInt(std::ceil(static_cast<double>(V_width) / sliceWidth));
}

void QOR_MapConfig::updateScreen() {
    float w = static_cast<float>(engine::Application::screenWidth());
    float h = static_cast<float>(engine::Application::screenHeight());
    float aspect = w / h;
    if (static_cast<double>(aspect) < 1.77) {
        float ratio = w / DEFAULT_WIDTH;
        GlobalVar::scaleRatio = ratio;
        // w cancels out, so on narrow screens the visible area is the default size times 0.01 at
        // every resolution.
        V_width = w / ratio * 0.01f;
        V_height = V_width / DEFAULT_WIDTH * DEFAULT_HEIGHT;
    } else {
        float ratio = h / DEFAULT_HEIGHT;
        GlobalVar::scaleRatio = ratio;
        // Here the height is the fixed side, and the width grows with the aspect.
        V_width = w / ratio * 0.01f;
        V_height = h / ratio * 0.01f;
    }
    updateScreenSlices();
    // This limit is slightly above the 1.77 used earlier: a 1920 by 1080 screen, at 1.77778, takes
    // the wide branch there but the first branch here.
    if (V_width / V_height < kWideAspect) {
        bgWidth = truncToInt(V_width * 100);
        bgHeight = truncToInt(V_width / kWideAspect) * 100;
    } else {
        bgWidth = truncToInt(V_height * kWideAspect) * 100;
        bgHeight = truncToInt(V_height * 100);
    }
}

std::int32_t QOR_MapConfig::getDirectionByPoint(engine::Vector2 p1, engine::Vector2 p2) {
    return getDirectionByXY(p1.x, p1.y, p2.x, p2.y);
}

std::int32_t QOR_MapConfig::getDirectionByXY(float x1, float y1, float x2, float y2) {
    float dx = x2 - x1;
    float dy = y2 - y1;
    // Runs from the first point to the second; equal points give atan2(0, 0) = 0, the same as
    // pointing along positive x.
    return getDirectionByRadians(std::atan2(static_cast<double>(dy), static_cast<double>(dx)));
}

std::int32_t QOR_MapConfig::getDirectionByRadians(double radians) {
    return truncToInt(QOR_MathUtil::getAngle(radians));
}
