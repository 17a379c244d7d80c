#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Vector2.h"
#include "entities/hero/QOR_ArriveActionVo.h"

// The chain of walks and jumps that crosses the current map's areas through their jump
// points, shared by the hero and the robots.
class AreaRoute {
  public:
    // Where the first walk goes and the action it carries: a jump whose landing walks on to
    // the next take-off point, and so on, until the last walk goes to target with actionVo.
    // None when the target lies in the same area or no chain of jumps reaches it.
    struct Leg {
        engine::Vector2 point;
        ArriveAction action;
    };
    static std::optional<Leg> plan(engine::Vector2 from, engine::Vector2 target,
                                   ArriveAction actionVo);
    // A walk carrying action ends once the point is within the action's range of the path's
    // last point; never without an action.
    static bool inReach(const QOR_ArriveActionVo* action, const std::vector<engine::Vector2>& arr,
                        engine::Vector2 checkPoint, std::int32_t index);
};
