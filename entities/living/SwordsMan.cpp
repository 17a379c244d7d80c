/*
 * Overrides the target lookup used by Pet's followStep, so a nonzero fight_state turns the
 * companion to the selected id; a null result makes followStep do nothing that frame.
 */
#include "entities/living/SwordsMan.h"

#include "entities/PlayerData.h"
#include "entities/core/ThingUtil.h"
#include "entities/player/UserPlayer.h"
#include "entities/records/ThingData.h"

std::shared_ptr<ThingPlayer> SwordsMan::getFollowTarget() {
    std::shared_ptr<ThingPlayer> owner = Follower::getFollowTarget();
    if (!owner || !owner->data()) return nullptr;
    if (owner->data()->fight_state == 0) return owner;
    const std::int64_t selected = PlayerData::getInstance().selectedId();
    if (selected == 0) return nullptr;
    return ThingUtil::instance().getThingById(selected);
}
