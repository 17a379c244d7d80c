#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

class EffectOwner;
namespace engine {
class Transform;
}

// One snapshot of an entity's body for an after-image: its model, its animation state and
// progress, its placement and when it was taken.
class QOR_AnimationResidueData {
  public:
    // The entity's body in its current pose; null without body, animator or root.
    static std::shared_ptr<QOR_AnimationResidueData> of(const EffectOwner& entity);

    // Copies the node's world position, world rotation and local scale.
    void copyFrom(const engine::Transform& tf);

    std::optional<std::string> category;
    std::optional<std::string> srcCid;
    std::optional<std::string> modelSrc;
    std::int32_t hashName = 0;
    // Seconds the after-image takes to fade.
    float lastTime = 0.5f;
    engine::Vector3 lPos;
    engine::Quaternion lRot;
    engine::Vector3 lSca{1, 1, 1};
    float normalizedTime = 0;
    // Real time of the snapshot.
    float time = 0;
};
