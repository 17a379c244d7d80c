#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "combat/effects/LightingItemStruck.h"
#include "core/QOR_FrameTimeItem.h"
#include "engine/codec/JsonReader.h"

class ThingPlayer;

// The chain lightning of one caster's skill: each hop draws a pooled bolt from the caster (or
// the previous target) to the next target, with an attack effect on the caster at the first hop
// and a hurt effect on every target, all taken down after the row's "delay_time". Main thread
// only.
class LightingItem : public std::enable_shared_from_this<LightingItem> {
  public:
    static constexpr const char* kTable = "lighting_effect_cfg";

    // The skill's row of the table, sharing the table; null when the skill has none.
    static std::shared_ptr<const engine::Json> configRow(std::int32_t skillId);

    LightingItem(std::int64_t attackerId, std::int32_t skillId);
    LightingItem(const LightingItem&) = delete;
    LightingItem& operator=(const LightingItem&) = delete;

    // A new index starts a new chain from the caster; the same index hops on from the last
    // target.
    void Attack(std::int32_t newIndex, std::int64_t targetId);
    void startTick();
    void onTick();
    // Off the frame timer; the next hop registers the tick again.
    void stopTick();
    void Clear();

    std::int32_t index = -1;
    std::int64_t lastTargetId = 0;
    std::int64_t attackerId = 0;
    std::int32_t skillId = 0;
    std::string lightingEffeckName;
    std::string lightingEffeckPath;
    std::string attackEffectName;
    std::string attackEffectPath;
    std::string hurtEffectName;
    std::string hurtEffectPath;
    std::string hurtPiovt;
    std::int32_t delayTime = 0;
    // Oldest first.
    std::vector<LightingItemStruck> list;

  private:
    struct Hop;

    QOR_FrameTimeItem::OnTick0 tickCallback();
    void onAttackEffect(Hop& hop, engine::GameObject* go);
    void onHurtEffect(Hop& hop, engine::GameObject* go);
    void onBolt(Hop& hop, engine::GameObject* go);
    // Where bolts end and hurt effects hang on an entity.
    engine::Transform* hurtNode(const ThingPlayer& thing) const;
    void takeDown(const LightingItemStruck& shown) const;
};
