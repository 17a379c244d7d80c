#pragma once

#include <cstdint>
#include <functional>

#include "combat/effects/EffectOwner.h"

// The entity registry's lookup by role id, for the effects and floating texts that follow
// entities. The registry installs it; until then no entity is found.
struct ThingLookup {
    static inline std::function<EffectOwnerPtr(std::int64_t roleId)> getThingById;

    static EffectOwnerPtr find(std::int64_t roleId) {
        return getThingById ? getThingById(roleId) : nullptr;
    }
};
