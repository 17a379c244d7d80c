/*
 * Runs the after-image trails from one frame-timer callback. addResidueShadow registers a trail
 * and starts the callback; onEnterFrame then takes snapshots for the due trails, hands them to
 * spawn, fades the clones in list and moves those past their time to pools, from where spawn takes
 * them again. Once no trail and no shown clone is left, the step withdraws itself, and the next
 * addResidueShadow starts it anew.
 */
#include "combat/effects/QOR_ResidueShadowManager.h"

#include <utility>

#include "core/QOR_FrameTimerManager.h"
#include "engine/assets/Asset.h"
#include "engine/assets/Bundle.h"
#include "engine/render/Shader.h"
#include "engine/time/Time.h"
#include "entities/core/ThingPlayer.h"
#include "entities/core/ThingUtil.h"
#include "resources/LoadManager.h"

namespace {

constexpr const char* kBundleShader = "out_line_inside";

std::unique_ptr<QOR_ResidueShadowManager>& current() {
    static std::unique_ptr<QOR_ResidueShadowManager> manager;
    return manager;
}

float realTime() {
    return static_cast<float>(engine::Time::realtimeSinceStartup());
}

}  // namespace

QOR_ResidueShadowManager& QOR_ResidueShadowManager::getInstance() {
    if (!current()) current() = std::make_unique<QOR_ResidueShadowManager>();
    return *current();
}

void QOR_ResidueShadowManager::reset() {
    // Disposed before destruction: the timer's callback is bound to the raw manager, and dispose
    // withdraws it.
    if (auto& manager = current()) manager->dispose();
    current().reset();
}

QOR_ResidueShadowManager::QOR_ResidueShadowManager() : random_(std::random_device{}()) {}

// Adding and removing both build the callback here, so that the two name the same object and
// method.
QOR_FrameTimeItem::OnTick0 QOR_ResidueShadowManager::stepCallback() {
    return QOR_FrameTimeItem::OnTick0::bind(this, &QOR_ResidueShadowManager::onEnterFrame);
}

void QOR_ResidueShadowManager::addResidueShadow(std::int64_t tid, float interval) {
    auto entry = dic.try_emplace(tid, tid).first;
    entry->second.interval = interval;
    if (!isRunning) {
        isRunning = true;
        QOR_FrameTimerManager::getInstance("default")->add("onEnterFrame", 1, 0, stepCallback());
    }
    if (!outShader) outShader = engine::Shader::find(kOutShader);
}

void QOR_ResidueShadowManager::removeResidueShadow(std::int64_t tid) {
    dic.erase(tid);
}

void QOR_ResidueShadowManager::stop() {
    isRunning = false;
    QOR_FrameTimerManager::getInstance("default")->removeCallback(stepCallback());
}

void QOR_ResidueShadowManager::onEnterFrame() {
    if (!outShader) return;
    std::vector<std::int64_t> gone;
    for (auto& [tid, trail] : dic) {
        // The turn is used up before the entity is looked up, so an entity without a snapshot is
        // asked again after a further interval.
        if (!trail.canShadow()) continue;
        const auto entity = ThingUtil::instance().getThingById(tid);
        if (!entity) {
            // Erasing inside the range-for would invalidate its iterator, so the ids are collected
            // and erased afterwards.
            gone.push_back(tid);
            continue;
        }
        if (auto snapshot = entity->getResidueData()) spawn(snapshot);
    }
    for (std::int64_t tid : gone) dic.erase(tid);

    const float now = realTime();
    for (std::size_t i = 0; i < list.size();) {
        // With kShowTime at 1, a clone placed at 20.0 still fades at 20.9 and is retired at 21.0.
        // The index advances just for clones that stay, since erase shifts the next one into the
        // slot.
        if (now - list[i]->bornTime < kShowTime) {
            list[i]->updateAlpha();
            ++i;
            continue;
        }
        list[i]->setActive(false);
        pools.push_back(std::move(list[i]));
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (dic.empty() && list.empty()) stop();
}

void QOR_ResidueShadowManager::spawn(const std::shared_ptr<QOR_AnimationResidueData>& snapshot) {
    std::shared_ptr<QOR_ResidueShadowObj> shadow;
    if (!pools.empty()) {
        shadow = std::move(pools.front());
        pools.erase(pools.begin());
        // Shown first, so that the root is active when the pose is played on the body.
        shadow->setActive(true);
        shadow->setResidueData(snapshot);
    } else {
        shadow = std::make_shared<QOR_ResidueShadowObj>();
        shadow->copyFrom(snapshot, random_);
    }
    list.push_back(std::move(shadow));
}

void QOR_ResidueShadowManager::dispose() {
    dic.clear();
    stop();
    for (auto* shadows : {&list, &pools}) {
        for (const auto& shadow : *shadows) shadow->dispose();
        shadows->clear();
    }
    outShader.reset();
}

void QOR_ResidueShadowManager::loadShaderComplete(LoadRequest& lr, const std::any&) {
    if (outShader) return;
    auto result = LoadManager::getInstance().getResource(lr, QOR_ResidueShadowObj::kOwnerTag);
    if (!result || !result->assetbundle) return;
    if (auto asset = result->assetbundle->load(kBundleShader, engine::AssetKind::Shader))
        outShader =
            std::make_shared<engine::Shader>(asset->name(), std::map<std::string, std::string>{});
}
