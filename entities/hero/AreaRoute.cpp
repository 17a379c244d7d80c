/*
 * Turns a trip across several map areas into one walk whose arrival action sets off the rest.
 * Areas are looked up for both ends, the divider gives the hops between them, and each hop becomes
 * a jump whose landing starts the next walk. The reach test then decides when a walk carrying such
 * an action may end.
 */
#include "entities/hero/AreaRoute.h"

#include <memory>
#include <utility>

#include "engine/core/Log.h"
#include "entities/hero/QOR_JumpArriveAction.h"
#include "entities/hero/QOR_MoveArriveAction.h"
#include "world/MapUtil.h"
#include "world/QOR_JumpPoint.h"
#include "world/QOR_MapDivider.h"

std::optional<AreaRoute::Leg> AreaRoute::plan(engine::Vector2 from, engine::Vector2 target,
                                              ArriveAction actionVo) {
    QOR_MapDivider& divider = QOR_MapDivider::instance();
    const auto hops = divider.findPath(MapUtil::getAreaType(from.x, from.y),
                                       MapUtil::getAreaType(target.x, target.y));
    if (!hops || hops->empty()) return std::nullopt;
    std::vector<const QOR_JumpPoint*> jumps;
    jumps.reserve(hops->size());
    for (const LinkStruct& hop : *hops) {
        const QOR_JumpPoint* jump = divider.getJumpPointData(hop.jumpPointKey);
        if (!jump) {
            // One unknown key drops the whole route, since a chain with a gap could not be walked.
            engine::Log::error("area route: no jump point " + hop.jumpPointKey);
            return std::nullopt;
        }
        jumps.push_back(jump);
    }
    // Built from the last hop back, so each walk knows the jump that follows it.
    ArriveAction following;
    for (std::size_t i = jumps.size(); i-- > 0;) {
        const QOR_JumpPoint& jump = *jumps[i];
        auto leap = std::make_shared<QOR_JumpArriveAction>(jump.targetX, jump.targetY, jump.id(),
                                                           nullptr, true);
        // The walk to this take-off point ends within this distance of it, as inReach compares
        // against the range of the carried action.
        leap->range = jump.r;
        const bool last = i + 1 == jumps.size();
        // With jumps A and B, the first pass lets B land and walk to target with actionVo; the
        // second lets A land and walk to B's take-off carrying B's leap.
        const engine::Vector2 walkTo =
            last ? target : engine::Vector2{jumps[i + 1]->posX, jumps[i + 1]->posY};
        leap->next =
            std::make_shared<QOR_MoveArriveAction>(walkTo.x, walkTo.y, last ? actionVo : following);
        following = std::move(leap);
    }
    return Leg{{jumps[0]->posX, jumps[0]->posY}, std::move(following)};
}

bool AreaRoute::inReach(const QOR_ArriveActionVo* action, const std::vector<engine::Vector2>& arr,
                        engine::Vector2 checkPoint, std::int32_t index) {
    if (!action || index < 0 || static_cast<std::size_t>(index) >= arr.size()) return false;
    // Of four points only index 3 gets as far as the distance test.
    if (static_cast<std::int32_t>(arr.size()) - index > 1) return false;
    return engine::Vector2::distance(checkPoint, arr[static_cast<std::size_t>(index)]) <=
           action->range;
}
