#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

class MapData;

// Follows the outline of a walkable region (or of a blocked island) of a map's grid corner by
// corner, and thins traced outlines into their turning points.
class AreaTracer {
  public:
    // The directions of the step just taken; the enumeration's other values go unused here.
    enum class TRACEDIR : std::int32_t {
        UP = 0,
        DOWN = 1,
        LEFT = 2,
        RIGHT = 4,
        RIGHT_DOWN = 5,
        LEFT_DOWN = 6,
        RIGHT_UP = 7,
        LEFT_UP = 8
    };
    static constexpr float kCellSize = 0.3f;

    AreaTracer(const MapData& map, bool walk, float height) : map_(map), walk_(walk), y_(height) {}

    // The outline found from the scan of row y from column x: corner points in world units, the
    // region on the right of the walking direction. Empty (logged) when the trace had to be cut
    // off before it came back to its start.
    std::vector<engine::Vector3> trace(std::int32_t x, std::int32_t y);
    // The corner where the last trace started.
    engine::Vector3 startPoint() const { return start_; }

    // Every second point walking backwards from the last, runs of one direction merged.
    // `cells` measures directions in grid cells (region outlines) rather than world units
    // (holes, whose first direction is (0, 0)).
    static std::vector<engine::Vector3> simplify(const std::vector<engine::Vector3>& outline,
                                                 bool cells);

  private:
    bool inside(std::int32_t x, std::int32_t y) const;
    engine::Vector3 corner(std::int32_t x, std::int32_t y) const;

    const MapData& map_;
    bool walk_;
    float y_;
    engine::Vector3 start_;
};
