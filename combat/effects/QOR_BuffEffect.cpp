/*
 * Hands the effect back to the manager as a buff effect; the object must be owned by a shared_ptr.
 */
#include "combat/effects/QOR_BuffEffect.h"

#include "combat/effects/QOR_EffectManager.h"

void QOR_BuffEffect::returnToPool() {
    QOR_EffectManager::getInstance().returnBuffEffect(
        std::static_pointer_cast<QOR_BuffEffect>(shared_from_this()));
}
