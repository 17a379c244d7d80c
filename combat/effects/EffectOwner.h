#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Vector2.h"

class ThingData;
namespace engine {
class GameObject;
}

// What an effect reads of the displayed entity it belongs to or is aimed at. Entities are
// shared-owned, and effects hold them weakly: an entity removed while its effect loads leaves
// the effect without an owner.
class EffectOwner {
  public:
    virtual ~EffectOwner() = default;

    // The entity's record, null before one is set; its roleId is the entity's identity.
    virtual ThingData* ownerData() const = 0;
    // The ground point: x is the scene's x, y the scene's z.
    virtual engine::Vector2 ownerPoint() const = 0;
    // The loaded body, null until it has loaded.
    virtual engine::GameObject* ownerBody() const = 0;
    // The root object placed at the ground point, null before the record is set.
    virtual engine::GameObject* ownerRoot() const = 0;
    // Facing in whole degrees.
    virtual std::int32_t ownerDirection() const = 0;
};

using EffectOwnerPtr = std::shared_ptr<EffectOwner>;
