/*
 * Indexes the live entities by the roleId in their records and keeps a count beside the map. The
 * key is read again on removal, so an id must not change while its entity is listed.
 */
#include "entities/core/ThingMap.h"

#include <vector>

#include "entities/core/ThingPlayer.h"
#include "entities/records/AnKind.h"
#include "entities/records/ThingData.h"

namespace {

std::int64_t idOf(const ThingPlayer& thing) {
    return thing.data() ? thing.data()->roleId : 0;
}

}  // namespace

void ThingMap::add(const Entity& thing) {
    if (!thing) return;
    const std::int64_t key = idOf(*thing);
    const auto found = thingDic.find(key);
    if (found != thingDic.end() && found->second) {
        // Held until the call returns: the old entity may be the caller.
        const Entity old = found->second;
        // Erased before dispose, so lookups made during the teardown no longer find it.
        thingDic.erase(found);
        --_length;
        old->dispose();
    }
    thingDic[key] = thing;
    ++_length;
}

ThingMap::Entity ThingMap::get(std::int64_t id) const {
    const auto found = thingDic.find(id);
    return found == thingDic.end() ? nullptr : found->second;
}

void ThingMap::remove(const ThingPlayer& thing) {
    // Matches by id, not by object.
    const auto found = thingDic.find(idOf(thing));
    if (found == thingDic.end()) return;
    thingDic.erase(found);
    --_length;
}

void ThingMap::eachValue(const std::function<void(ThingPlayer&)>& callback,
                         std::int32_t each_index) const {
    std::vector<Entity> snapshot;
    snapshot.reserve(thingDic.size());
    for (const auto& [id, thing] : thingDic) {
        if (!thing || !thing->data()) continue;
        // With each_index 3, a monster with id 16 is visited and one with id 17 is not.
        if (thing->data()->kind == AnKind::PLAYER || id % 13 == each_index)
            snapshot.push_back(thing);
    }
    for (const Entity& thing : snapshot) callback(*thing);
}
