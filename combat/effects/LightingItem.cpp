/*
 * Shows chain lightning hop by hop from pooled effects. Attack fixes the two ends of a hop and
 * asks the pool for its parts; each part arrives through a callback that looks the entities up
 * again, hangs the part and notes it in the hop's shared record. A bolt that can be placed puts
 * the hop on the list, moves the chain's end to the target and starts the frame tick. The tick
 * takes hops down from the end of the list, and stops itself once the list is empty.
 */
#include "combat/effects/LightingItem.h"

#include <utility>

#include "core/QOR_FrameTimerManager.h"
#include "data/ConfigField.h"
#include "data/JsonUtil.h"
#include "data/QOR_ConfigManager.h"
#include "engine/time/Time.h"
#include "entities/core/ThingPlayer.h"
#include "entities/core/ThingUtil.h"
#include "resources/QOR_PoolManager.h"

namespace {

std::string textAt(const engine::Json* row, std::string_view key) {
    return JsonUtil::getString(row, key).value_or("");
}

engine::Transform* transformOf(engine::GameObject* go) {
    return go ? go->transform() : nullptr;
}

// The body's first child, else the body.
engine::Transform* firstNodeOf(engine::GameObject& body) {
    engine::Transform* node = body.transform();
    return node->childCount() > 0 ? node->child(0) : node;
}

// Under the parent without keeping its world placement, at the parent's origin.
void hangAt(engine::GameObject& go, engine::Transform& parent) {
    go.transform()->setParent(&parent, false);
    go.transform()->setLocalPosition(engine::Vector3::zero());
}

}  // namespace

// A hop from its request until its bolt is placed. Effects that arrive for a dropped hop go
// straight back to the pool.
struct LightingItem::Hop {
    std::int64_t sourceId = 0;
    std::int64_t targetId = 0;
    bool firstHop = false;
    bool dropped = false;
    LightingItemStruck shown;
};

// The returned pointer points at the row but shares ownership of the whole table, so the row stays
// valid for as long as the caller holds it.
std::shared_ptr<const engine::Json> LightingItem::configRow(std::int32_t skillId) {
    const auto table = QOR_ConfigManager::getInstance().getJsonTable(kTable);
    const engine::Json* row = JsonUtil::getJsonObject(table.get(), std::to_string(skillId));
    if (!row || !row->is_object()) return nullptr;
    return std::shared_ptr<const engine::Json>(table, row);
}

LightingItem::LightingItem(std::int64_t attackerId, std::int32_t skillId)
    : attackerId(attackerId), skillId(skillId) {
    // The settings are copied once and the row is not kept, so a table that changes later does not
    // reach an existing item.
    const auto row = configRow(skillId);
    lightingEffeckName = textAt(row.get(), "light_effect_name");
    lightingEffeckPath = textAt(row.get(), "light_effect_path");
    attackEffectName = textAt(row.get(), "attack_effect_name");
    attackEffectPath = textAt(row.get(), "attack_effect_path");
    hurtEffectName = textAt(row.get(), "hurt_effect_name");
    hurtEffectPath = textAt(row.get(), "hurt_effect_path");
    hurtPiovt = textAt(row.get(), "hurt_pivot");
    delayTime = ConfigField::getInt(row.get(), "delay_time", kTable);
}

// Built anew at every call: startTick finds, and stopTick removes, the registered tick by an equal
// callback, so both must go through this one binding.
QOR_FrameTimeItem::OnTick0 LightingItem::tickCallback() {
    return QOR_FrameTimeItem::OnTick0::bind(this, &LightingItem::onTick);
}

void LightingItem::Attack(std::int32_t newIndex, std::int64_t targetId) {
    // A new index forgets the last target. With one index, hops to 7 and then 9 draw caster to 7
    // and 7 to 9, provided the bolt to 7 was placed before the second call.
    if (newIndex != index) {
        lastTargetId = 0;
        index = newIndex;
    }
    auto hop = std::make_shared<Hop>();
    hop->firstHop = lastTargetId == 0;
    hop->sourceId = hop->firstHop ? attackerId : lastTargetId;
    hop->targetId = targetId;
    const ThingUtil& registry = ThingUtil::instance();
    // Both ends are checked before anything is asked of the pool, so that a dropped first hop
    // leaves no attack effect on the caster.
    if (!registry.getThingById(hop->sourceId) || !registry.getThingById(targetId)) return;

    using Arrival = void (LightingItem::*)(Hop&, engine::GameObject*);
    auto ask = [&](const std::string& path, const std::string& name, const char* what,
                   Arrival arrival) {
        // The callback keeps the hop alive but holds the item weakly, so an effect arriving after
        // the item is gone goes back to the pool under the captured path and name. This needs an
        // item owned by a shared_ptr; otherwise the lock fails and every effect is returned. The
        // effect kind in the key tells the requests of one hop apart.
        QOR_PoolManager::getGoFromPool(
            path, name,
            QOR_PoolManager::GoCallback::withKey(
                engine::DelegateKey::named(hop.get(), what),
                [item = weak_from_this(), hop, arrival, path, name](engine::GameObject* go) {
                    if (auto self = item.lock()) {
                        ((*self).*arrival)(*hop, go);
                    } else {
                        QOR_PoolManager::returnToGoPool(path, name, go);
                    }
                }));
    };
    if (hop->firstHop) {
        ask(attackEffectPath, attackEffectName, "attack", &LightingItem::onAttackEffect);
    }
    ask(hurtEffectPath, hurtEffectName, "hurt", &LightingItem::onHurtEffect);
    ask(lightingEffeckPath, lightingEffeckName, "bolt", &LightingItem::onBolt);
}

// Tries the configured pivot inside the body, then the body itself; while the body has not loaded,
// the root stands in. The result is null when there is neither body nor root.
engine::Transform* LightingItem::hurtNode(const ThingPlayer& thing) const {
    engine::GameObject* body = thing.avatar();
    if (!body) return transformOf(thing.gRoot());
    if (!hurtPiovt.empty()) {
        if (engine::Transform* pivot = body->transform()->find(hurtPiovt)) return pivot;
    }
    return body->transform();
}

void LightingItem::onAttackEffect(Hop& hop, engine::GameObject* go) {
    // Looked up by id on arrival, since the caster may have been removed, or its body may have
    // loaded, since the request.
    const auto caster = ThingUtil::instance().getThingById(attackerId);
    engine::Transform* parent = nullptr;
    if (caster && !hop.dropped) {
        parent = caster->avatar() ? firstNodeOf(*caster->avatar()) : transformOf(caster->gRoot());
    }
    if (!parent) {
        QOR_PoolManager::returnToGoPool(attackEffectPath, attackEffectName, go);
        return;
    }
    hangAt(*go, *parent);
    hop.shown.attackGo = go;
}

void LightingItem::onHurtEffect(Hop& hop, engine::GameObject* go) {
    const auto target = ThingUtil::instance().getThingById(hop.targetId);
    engine::Transform* parent = target && !hop.dropped ? hurtNode(*target) : nullptr;
    if (!parent) {
        QOR_PoolManager::returnToGoPool(hurtEffectPath, hurtEffectName, go);
        return;
    }
    hangAt(*go, *parent);
    hop.shown.hurtGo = go;
}

// The bolt decides what becomes of the hop. If an end or the LinerController is missing, the hop
// is marked as dropped and the parts already hung are taken down; parts that arrive later see the
// mark and go back too.
void LightingItem::onBolt(Hop& hop, engine::GameObject* go) {
    const ThingUtil& registry = ThingUtil::instance();
    const auto source = registry.getThingById(hop.sourceId);
    const auto target = registry.getThingById(hop.targetId);
    engine::Transform* start = nullptr;
    if (source) {
        engine::GameObject* body = source->avatar();
        // The first bolt leaves from the node that carries the attack effect; later ones leave
        // from the node where the previous bolt ended.
        start = hop.firstHop && body ? firstNodeOf(*body) : hurtNode(*source);
    }
    engine::Transform* end = target ? hurtNode(*target) : nullptr;
    LinerController* liner = go ? go->getComponent<LinerController>() : nullptr;
    if (!start || !end || !liner) {
        QOR_PoolManager::returnToGoPool(lightingEffeckPath, lightingEffeckName, go);
        hop.dropped = true;
        takeDown(hop.shown);
        return;
    }
    // Moved on only once the bolt can be placed, so a dropped hop leaves the chain at its former
    // end.
    lastTargetId = hop.targetId;
    // Set before the pivots, because each pivot setter may place its line end at once, using the
    // offset of that moment.
    liner->offset = engine::Vector3::zero();
    liner->startPivot(start);
    liner->endPivot(end);
    hop.shown.linerController = liner;
    hop.shown.startTime = static_cast<float>(engine::Time::realtimeSinceStartup());
    list.push_back(hop.shown);
    startTick();
}

void LightingItem::startTick() {
    const auto timer = QOR_FrameTimerManager::getInstance("default");
    // Several hops share one registration; without the check each placed bolt would add the tick
    // again.
    if (!timer->hasFunction(tickCallback())) timer->add("lightingTick", 1, 0, tickCallback());
}

void LightingItem::onTick() {
    // The call that removes the last hop leaves the tick registered; the next call finds the list
    // empty and takes it off.
    if (list.empty()) {
        stopTick();
        return;
    }
    // Whole seconds: 1500 ms shows for 1 s.
    const std::int32_t lifetime = delayTime / 1000;
    const auto now = static_cast<float>(engine::Time::realtimeSinceStartup());
    while (!list.empty() && list.back().startTime + static_cast<float>(lifetime) <= now) {
        takeDown(list.back());
        list.pop_back();
    }
}

void LightingItem::stopTick() {
    QOR_FrameTimerManager::getInstance("default")->removeCallback(tickCallback());
}

// Covers placed hops only: one still loading is not on the list and can add itself later. The
// chain's index and last target stay, and a registered tick ends itself at its next call.
void LightingItem::Clear() {
    for (const LightingItemStruck& shown : list) takeDown(shown);
    list.clear();
}

// Each part goes back under the path and name it was requested with, and absent parts are skipped.
// The bolt is held by its controller, so its object is reached through that.
void LightingItem::takeDown(const LightingItemStruck& shown) const {
    if (LinerController* liner = shown.linerController.get()) {
        QOR_PoolManager::returnToGoPool(lightingEffeckPath, lightingEffeckName,
                                        liner->gameObject());
    }
    if (engine::GameObject* go = shown.attackGo.get()) {
        QOR_PoolManager::returnToGoPool(attackEffectPath, attackEffectName, go);
    }
    if (engine::GameObject* go = shown.hurtGo.get()) {
        QOR_PoolManager::returnToGoPool(hurtEffectPath, hurtEffectName, go);
    }
}
