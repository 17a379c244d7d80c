/*
 * Freezes an entity's pose into a record of plain values, so it stays usable after the entity has
 * moved on or gone. The animation state, the time, the model's identity and the body's placement
 * are read in one call, and nothing is created unless body, root, record and animator are all
 * there.
 */
#include "combat/effects/QOR_AnimationResidueData.h"

#include "combat/effects/EffectOwner.h"
#include "engine/motion/Animator.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "entities/records/ThingData.h"

std::shared_ptr<QOR_AnimationResidueData> QOR_AnimationResidueData::of(const EffectOwner& entity) {
    engine::GameObject* body = entity.ownerBody();
    ThingData* record = entity.ownerData();
    if (!body || !entity.ownerRoot() || !record) return nullptr;
    auto* animator = body->getComponentInChildren<engine::Animator>(true);
    if (!animator) return nullptr;
    auto snapshot = std::make_shared<QOR_AnimationResidueData>();
    const engine::AnimatorStateInfo state = animator->currentStateInfo();
    snapshot->hashName = state.fullPathHash;
    snapshot->normalizedTime = state.normalizedTime;
    snapshot->time = static_cast<float>(engine::Time::realtimeSinceStartup());
    snapshot->category = record->category();
    snapshot->srcCid = record->srcCid();
    snapshot->modelSrc = record->modelSrc();
    snapshot->copyFrom(*body->transform());
    return snapshot;
}

void QOR_AnimationResidueData::copyFrom(const engine::Transform& tf) {
    // Position and rotation are world values but the scale is local, so scaling by the body's
    // parents is not included.
    lPos = tf.position();
    lRot = tf.rotation();
    lSca = tf.localScale();
}
