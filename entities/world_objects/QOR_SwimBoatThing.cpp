/*
 * Seats two riders on the boat's loaded body and gets them off before that body is destroyed,
 * looking each one up by id at every call and skipping an id that finds nobody.
 */
#include "entities/world_objects/QOR_SwimBoatThing.h"

#include "engine/scene/GameObject.h"
#include "entities/core/ThingUtil.h"
#include "entities/records/ThingData.h"

void QOR_SwimBoatThing::UpBoat() {
    ThingUtil& things = ThingUtil::instance();
    // The second argument is the only difference between the two calls, so each rider gets its
    // own.
    if (const ThingUtil::Entity rider = things.getThingById(selfRoleId))
        rider->UpBoat(_avatar.get(), "guadian");
    if (const ThingUtil::Entity rider = things.getThingById(otherRoleId))
        rider->UpBoat(_avatar.get(), "guadian2");
}

void QOR_SwimBoatThing::DownBoat() {
    ThingUtil& things = ThingUtil::instance();
    for (const std::int64_t id : {selfRoleId, otherRoleId}) {
        if (const ThingUtil::Entity rider = things.getThingById(id)) rider->DownBoat();
    }
}

void QOR_SwimBoatThing::loadBodyComplete(LoadRequest& request, const std::any& param) {
    ThingPlayer::loadBodyComplete(request, param);
    if (_data) setPosPoint(_data->px, _data->py);
    UpBoat();
}

void QOR_SwimBoatThing::dispose() {
    // Riders get off first, while the boat object they were given still exists.
    DownBoat();
    if (engine::GameObject* boat = _avatar.get()) engine::Object::destroy(boat);
    _avatar = nullptr;
    ThingPlayer::dispose();
}
