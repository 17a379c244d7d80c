#pragma once

#include <memory>

#include "combat/effects/QOR_BuffData.h"
#include "combat/effects/QOR_SkillEffect.h"

// The effect of a buff on an entity, held by that entity until the buff ends.
class QOR_BuffEffect : public QOR_SkillEffect {
  public:
    using QOR_SkillEffect::QOR_SkillEffect;

    void returnToPool() override;

    std::shared_ptr<QOR_BuffData> data;
};
