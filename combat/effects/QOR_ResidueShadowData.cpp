/*
 * Paces one trail: a true answer from canShadow also restarts the wait, so asking twice uses up
 * the turn.
 */
#include "combat/effects/QOR_ResidueShadowData.h"

#include "engine/time/Time.h"

bool QOR_ResidueShadowData::canShadow() {
    const auto now = static_cast<float>(engine::Time::realtimeSinceStartup());
    if (lastShadowTime != -1 && now - lastShadowTime <= interval) return false;
    lastShadowTime = now;
    return true;
}
