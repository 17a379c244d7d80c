/*
 * Lets an effect end by timer or by hand: disposeTimer builds the callback, and disposeObject
 * withdraws it by the same key, so an early disposal leaves no tick behind.
 */
#include "combat/effects/QOR_SkillEffect.h"

#include "combat/effects/QOR_EffectManager.h"
#include "core/QOR_FrameTimerManager.h"

QOR_FrameTimeItem::OnTick0 QOR_SkillEffect::disposeTimer() {
    return QOR_FrameTimeItem::OnTick0::withKey(
        engine::DelegateKey::of(this, &QOR_SkillEffect::disposeObject), [weak = weak_from_this()] {
            // The weak pointer makes a tick after the effect's death do nothing.
            if (auto self = weak.lock()) self->disposeObject();
        });
}

void QOR_SkillEffect::disposeObject() {
    QOR_EffectBase::disposeObject();
    QOR_FrameTimerManager::getInstance("default")->removeCallback(
        engine::DelegateKey::of(this, &QOR_SkillEffect::disposeObject));
}

void QOR_SkillEffect::returnToPool() {
    QOR_EffectManager::getInstance().returnSkillEffect(
        std::static_pointer_cast<QOR_SkillEffect>(shared_from_this()));
}
