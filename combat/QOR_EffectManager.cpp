/*
 * Holds effects back during a step and plays them in one pass, lowest order first, until the
 * frame's time budget is spent. The queue ends up empty whether its effects were played, hidden or
 * dropped, so nothing carries over to the next step.
 */
#include "combat/QOR_EffectManager.h"

#include <algorithm>
#include <memory>

#include "core/GlobalVar.h"
#include "engine/time/Time.h"

namespace {

std::unique_ptr<QOR_EffectManager>& current() {
    static std::unique_ptr<QOR_EffectManager> manager;
    return manager;
}

}  // namespace

QOR_EffectManager& QOR_EffectManager::Instance() {
    if (!current()) current() = std::make_unique<QOR_EffectManager>();
    return *current();
}

void QOR_EffectManager::reset() {
    current().reset();
}

void QOR_EffectManager::collect(CollectedEffect effect) {
    queue_.push_back(std::move(effect));
}

void QOR_EffectManager::playCollectedEffect() {
    if (!hideEffects && !queue_.empty()) {
        // Stable, so equal orders keep the sequence they were collected in.
        std::stable_sort(queue_.begin(), queue_.end(),
                         [](const auto& a, const auto& b) { return a.order < b.order; });
        for (const auto& effect : queue_) {
            // Checked before each effect, so one that begins at 0.024 s still runs to its end.
            double spent = engine::Time::realtimeSinceStartup() - GlobalVar::frameStartTime;
            if (spent >= kFrameBudget) break;
            if (effect.play) effect.play();
        }
    }
    // Kept capacity: a steady stream of effects allocates nothing per step.
    queue_.clear();
}
