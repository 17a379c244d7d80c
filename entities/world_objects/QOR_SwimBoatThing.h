#pragma once

#include <any>
#include <cstdint>

#include "entities/core/ThingPlayer.h"

// A boat that carries two swimming players: both board when its body has loaded and get off
// when it goes.
class QOR_SwimBoatThing : public ThingPlayer {
  public:
    QOR_SwimBoatThing(std::int64_t selfId, std::int64_t otherId)
        : selfRoleId(selfId), otherRoleId(otherId) {}

    void dispose() override;
    void loadBodyComplete(LoadRequest& request, const std::any& param) override;

    void UpBoat();
    void DownBoat();

    std::int64_t selfRoleId = 0;
    std::int64_t otherRoleId = 0;
};
