#pragma once

#include <any>
#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "combat/effects/EffectOwner.h"
#include "combat/effects/QOR_BuffEffect.h"
#include "combat/effects/QOR_DelayEffect.h"
#include "combat/effects/QOR_EffectCollectData.h"
#include "combat/effects/QOR_SkillEffect.h"
#include "core/QOR_FrameTimeItem.h"
#include "engine/core/Vector2.h"
#include "engine/scene/Ref.h"

class LoadRequest;
namespace engine {
class GameObject;
}

// The model effects of combat: action effects collected per fixed step and played at its end
// within a time budget, the own player's first; delayed and scattered effects; buff effects;
// effects stopped by id; the tap marker. Effect objects are pooled per effect id. Main thread
// only.
class QOR_EffectManager {
  public:
    // Seconds from GlobalVar::frameStartTime after which the step's remaining effects are
    // dropped.
    static constexpr double kFrameBudget = 0.025;
    // The player's settings bit that switches action and buff effects off.
    static constexpr std::int32_t kEffectsOffBit = 4;

    static QOR_EffectManager& getInstance();
    // A fresh manager, off the frame timers (tests).
    static void reset();

    QOR_EffectManager();
    QOR_EffectManager(const QOR_EffectManager&) = delete;
    QOR_EffectManager& operator=(const QOR_EffectManager&) = delete;

    // Collected for the end of the step; ignored without an owner record or an id.
    void playActionEffect(const EffectOwnerPtr& self, const std::string& eid, float posX,
                          float posY, const EffectOwnerPtr& target);
    // The main loop, once per running fixed step, after the frame timers.
    void playCollectedEffect();
    // Shown at once; the caller keeps it and disposes it when the buff ends. Null while
    // effects are switched off.
    std::shared_ptr<QOR_BuffEffect> playBuffEffect(const EffectOwnerPtr& self,
                                                   const std::shared_ptr<QOR_BuffData>& buffData);
    void removeSkillEffect(const std::string& eId);
    void createmouseEffect();
    void mouseEffect(engine::Vector2 targetPos);
    void hidemouseEffect();
    void destroyAll() {}

    void _playActionEffect(const EffectOwnerPtr& self, const std::string& eid, float posX,
                           float posY, const EffectOwnerPtr& target);
    void addDelayEffect(QOR_DelayEffect effect);
    void onDelayEffect();
    std::shared_ptr<QOR_SkillEffect> createSkillEffect(const std::string& eId);
    std::shared_ptr<QOR_BuffEffect> createBuffEffect(const std::string& eId,
                                                     const std::shared_ptr<QOR_BuffData>& buffData);
    void addShowingEffect(std::shared_ptr<QOR_EffectBase> effect);
    void onCheckEffectDispose();
    // Exchange order by rising playerType.
    static std::vector<QOR_EffectCollectData>& sort(std::vector<QOR_EffectCollectData>& list);
    void returnSkillEffect(std::shared_ptr<QOR_SkillEffect> effect);
    void returnBuffEffect(std::shared_ptr<QOR_BuffEffect> effect);
    // The tap marker's load.
    void loadBodyComplete(LoadRequest& lr, const std::any& paramObj);

    std::unordered_map<std::string, std::deque<std::shared_ptr<QOR_BuffEffect>>> buffEffectPool;
    std::vector<QOR_EffectCollectData> collectList;
    std::vector<QOR_DelayEffect> delayList;
    std::vector<std::shared_ptr<QOR_EffectBase>> showingList;
    std::unordered_map<std::string, std::deque<std::shared_ptr<QOR_SkillEffect>>> skillEffectPool;
    engine::Ref<engine::GameObject> mouseeffect;

  private:
    QOR_FrameTimeItem::OnTick0 delayCallback();
    QOR_FrameTimeItem::OnTick0 sweepCallback();
    // Plays at (x, offsetUp, y) facing the plain way, mirrored when asked.
    void playPlain(const std::shared_ptr<QOR_SkillEffect>& effect, const EffectOwnerPtr& self,
                   float x, float y, std::int32_t offsetUp, std::int32_t mirror_y);
    void playScatter(const EffectOwnerPtr& self, const std::string& eid, const engine::Json& row,
                     std::int32_t posType, std::int32_t offsetUp);
    std::int32_t scatterOffset(std::int32_t range);
    // Objects leave a pool from the front and come back to the back, each at most once.
    template <typename Pool>
    static auto takeIdle(Pool& pool, const std::string& eId) ->
        typename Pool::mapped_type::value_type;
    template <typename Pool, typename Effect>
    static void putIdle(Pool& pool, Effect effect);

    std::mt19937 random_;
    std::uint64_t generation_;
};
