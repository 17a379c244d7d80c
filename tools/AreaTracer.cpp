/*
 * Turns regions of a cell grid into closed outlines. trace() scans a row for a cell on the
 * region's right border, then walks from grid corner to grid corner until it is back at the first
 * one, asking inside() about the cells around each corner. simplify() needs no map and thins such
 * an outline afterwards.
 */
#include "tools/AreaTracer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "world/MapData.h"

// A flag of -1 makes a cell unwalkable whatever isWalk says. With walk_ false the answer is
// inverted, so the same walk goes round blocked cells.
bool AreaTracer::inside(std::int32_t x, std::int32_t y) const {
    const bool walkable = map_.getFlag(x, y) != -1 && map_.isWalk(x, y);
    return walk_ ? walkable : !walkable;
}

// Grid y becomes world z, and the height is constant: corner (10, 5) lies at (3.0, y_, 1.5).
engine::Vector3 AreaTracer::corner(std::int32_t x, std::int32_t y) const {
    return {static_cast<float>(x) * kCellSize, y_, static_cast<float>(y) * kCellSize};
}

std::vector<engine::Vector3> AreaTracer::trace(std::int32_t x, std::int32_t y) {
    // The scan's bound is the header's width in pixels, as the map files have always had it.
    for (;; ++x) {
        if (x >= map_.gridWidth - 1) {
            // Without an edge in the row, the walk starts from cell (0, 0).
            x = 0;
            y = 0;
            break;
        }
        const bool edge =
            inside(x, y) && !inside(x + 1, y) && (!walk_ || map_.getAreaFlag(x + 1, y) <= 0);
        if (edge) break;
    }
    start_ = corner(x, y);
    const std::int32_t endX = x + 1;
    const std::int32_t endY = y;
    // The outline opens with the upper right corner of the edge cell. The walk then goes down that
    // cell's right side and does not repeat this corner when it closes.
    std::vector<engine::Vector3> outline{corner(endX, endY)};
    std::int32_t cx = x + 1;
    std::int32_t cy = y + 1;
    TRACEDIR dir = TRACEDIR::RIGHT_DOWN;
    // Four steps per grid corner: an outline that does not close within that never will.
    const long long bound = 4LL * (map_.gridXNum + 2) * (map_.gridYNum + 2);
    for (long long steps = 0; cx != endX || cy != endY; ++steps) {
        if (steps > bound) {
            engine::Log::warning("area trace from cell (" + std::to_string(x) + ", " +
                                 std::to_string(y) + ") never closed; it is dropped");
            return {};
        }
        outline.push_back(corner(cx, cy));
        const bool nw = inside(cx - 1, cy - 1), ne = inside(cx, cy - 1);
        const bool sw = inside(cx - 1, cy), se = inside(cx, cy);
        // RIGHT_DOWN moves down, LEFT_DOWN left, LEFT_UP up and RIGHT_UP right. Each case tries a
        // left turn first, then straight on, then a right turn, so cells touching only at a corner
        // join one outline. A lone cell takes three right turns and yields four points.
        switch (dir) {
            case TRACEDIR::RIGHT_DOWN:
                if (se) {
                    ++cx;
                    dir = TRACEDIR::RIGHT_UP;
                } else if (sw) {
                    ++cy;
                } else {
                    --cx;
                    dir = TRACEDIR::LEFT_DOWN;
                }
                break;
            case TRACEDIR::LEFT_DOWN:
                if (sw) {
                    ++cy;
                    dir = TRACEDIR::RIGHT_DOWN;
                } else if (nw) {
                    --cx;
                } else {
                    --cy;
                    dir = TRACEDIR::LEFT_UP;
                }
                break;
            case TRACEDIR::RIGHT_UP:
                if (ne) {
                    --cy;
                    dir = TRACEDIR::LEFT_UP;
                } else if (se) {
                    ++cx;
                } else {
                    ++cy;
                    dir = TRACEDIR::RIGHT_DOWN;
                }
                break;
            default:  // LEFT_UP
                if (nw) {
                    --cx;
                    dir = TRACEDIR::LEFT_DOWN;
                } else if (ne) {
                    --cy;
                } else {
                    ++cx;
                    dir = TRACEDIR::RIGHT_UP;
                }
                break;
        }
    }
    return outline;
}

std::vector<engine::Vector3> AreaTracer::simplify(const std::vector<engine::Vector3>& outline,
                                                  bool cells) {
    std::vector<engine::Vector3> simple;
    if (outline.size() < 3) return simple;
    const auto near = [](float v) { return std::clamp(static_cast<int>(std::lround(v)), -1, 1); };
    const float unit = cells ? kCellSize : 1.0f;
    // No direction equals (100, 100), so in cell mode the first point is always appended.
    std::pair<int, int> previous = cells ? std::pair{100, 100} : std::pair{0, 0};
    simple.push_back(outline.back());
    for (long long index = static_cast<long long>(outline.size()) - 2; index >= 0; index -= 2) {
        const engine::Vector3 p = outline[static_cast<std::size_t>(index)];
        const engine::Vector3 last = simple.back();
        const std::pair<int, int> d{near(p.x / unit - last.x / unit),
                                    near(p.z / unit - last.z / unit)};
        if (d == previous) {
            // The run goes on, so its end moves along: seven corners 0 to 6 in a line visit 6, 5,
            // 3, 1 and leave 6 and 1.
            simple.back() = p;
        } else {
            simple.push_back(p);
        }
        previous = d;
    }
    return simple;
}
