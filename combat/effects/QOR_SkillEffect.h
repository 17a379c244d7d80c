#pragma once

#include "combat/effects/QOR_EffectBase.h"
#include "core/QOR_FrameTimeItem.h"

// An action effect: shown by the effect manager and swept when its time is up.
class QOR_SkillEffect : public QOR_EffectBase {
  public:
    using QOR_EffectBase::QOR_EffectBase;

    // Also withdraws disposeTimer from the "default" frame timer.
    void disposeObject() override;
    void returnToPool() override;
    // This object's dispose as a frame-timer callback, with the identity disposeObject removes.
    QOR_FrameTimeItem::OnTick0 disposeTimer();
};
