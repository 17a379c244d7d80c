#pragma once

namespace engine {

// The kinds of light a scene may name; the drawing backends light nothing yet.
enum class LightType { Spot = 0, Directional = 1, Point = 2, Area = 3 };

}  // namespace engine
