/*
 * Plays combat effects from request to recycling. Action requests gather in collectList during a
 * step; playCollectedEffect sorts them, and the config row then decides whether one plays at once,
 * waits in delayList or is split into scattered copies. Skill effects go into showingList as they
 * are created, and a timer sweep disposes those that have expired, while buff effects stay with
 * the caller. Both timer callbacks are bound to the manager's raw address, so they have to come
 * off the timer before it is destroyed. The tap marker is separate: loaded once on request, then
 * moved about.
 */
#include "combat/effects/QOR_EffectManager.h"

#include <utility>

#include "combat/effects/QOR_EffectUitl.h"
#include "core/GlobalVar.h"
#include "core/QOR_ContainerUtil.h"
#include "core/QOR_FrameTimerManager.h"
#include "core/QOR_MathUtil.h"
#include "data/ConfigField.h"
#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "entities/PlayerData.h"
#include "entities/records/ThingData.h"
#include "resources/BundleLoadParam.h"
#include "resources/LoadManager.h"
#include "resources/UrlManager.h"

namespace {

constexpr const char* kTable = "effect_cfg";
// Names both the model whose path is loaded and the scene object looked up in the loaded bundle.
constexpr const char* kMarker = "xunhuan";

// Holds the one manager: getInstance fills it on demand and reset empties it, so a reference kept
// across a reset dangles.
std::unique_ptr<QOR_EffectManager>& current() {
    static std::unique_ptr<QOR_EffectManager> manager;
    return manager;
}

// Tells a late loader callback whether the manager that asked is still the current one.
std::uint64_t generation = 0;

std::int32_t readInt(const engine::Json& row, const char* key) {
    return ConfigField::getInt(&row, key, kTable);
}

float readFloat(const engine::Json& row, const char* key) {
    return ConfigField::getFloat(&row, key, kTable);
}

// Clock of the delayed effects. Due times are stored and compared in real seconds, unlike an
// effect's endTime, which is checked against game time.
float realTime() {
    return static_cast<float>(engine::Time::realtimeSinceStartup());
}

bool effectsOff() {
    return PlayerData::getInstance().getSettingState(QOR_EffectManager::kEffectsOffBit);
}

std::shared_ptr<QOR_FrameTimer> defaultTimer() {
    return QOR_FrameTimerManager::getInstance("default");
}

// A mirror_y of 1 gives (0, -90, 180, 1); other values leave the third component at 0.
QOR_Vec4 plainRotation(std::int32_t mirror_y) {
    return QOR_Vec4(0, -90, mirror_y == 1 ? 180.0f : 0.0f, 1);
}

QOR_Vec4 toVec4(engine::Quaternion q) {
    return QOR_Vec4(q.x, q.y, q.z, q.w);
}

}  // namespace

// Gives null for an unknown id or an emptied queue, which tells the create methods to build a new
// object. Clearing idle_ is what lets the object be pooled again later; if it stayed set, putIdle
// would drop it.
template <typename Pool>
auto QOR_EffectManager::takeIdle(Pool& pool, const std::string& eId) ->
    typename Pool::mapped_type::value_type {
    auto found = pool.find(eId);
    if (found == pool.end() || found->second.empty()) return nullptr;
    auto effect = std::move(found->second.front());
    found->second.pop_front();
    effect->idle_ = false;
    return effect;
}

// Null and already pooled objects are ignored. Without the idle_ test, an object returned twice
// would sit in the queue twice and be handed to two users at once.
template <typename Pool, typename Effect>
void QOR_EffectManager::putIdle(Pool& pool, Effect effect) {
    if (!effect || effect->idle_) return;
    effect->idle_ = true;
    const std::string id = effect->eId;
    pool[id].push_back(std::move(effect));
}

QOR_EffectManager& QOR_EffectManager::getInstance() {
    if (!current()) current() = std::make_unique<QOR_EffectManager>();
    return *current();
}

void QOR_EffectManager::reset() {
    if (auto& manager = current()) {
        // The timer holds delegates to this manager, so they are removed first; otherwise the next
        // tick would call into a destroyed object.
        auto timer = defaultTimer();
        timer->removeCallback(manager->delayCallback());
        timer->removeCallback(manager->sweepCallback());
    }
    current().reset();
}

// Takes the next generation number, so a marker load asked for by an earlier manager no longer
// matches and is ignored when it completes.
QOR_EffectManager::QOR_EffectManager()
    : random_(std::random_device{}()), generation_(++generation) {}

// Builds a new delegate on each call. Removing it again relies on two binds of the same object and
// method comparing equal.
QOR_FrameTimeItem::OnTick0 QOR_EffectManager::delayCallback() {
    return QOR_FrameTimeItem::OnTick0::bind(this, &QOR_EffectManager::onDelayEffect);
}

QOR_FrameTimeItem::OnTick0 QOR_EffectManager::sweepCallback() {
    return QOR_FrameTimeItem::OnTick0::bind(this, &QOR_EffectManager::onCheckEffectDispose);
}

void QOR_EffectManager::playActionEffect(const EffectOwnerPtr& self, const std::string& eid,
                                         float posX, float posY, const EffectOwnerPtr& target) {
    if (!self || !self->ownerData() || eid.empty()) return;
    std::int32_t playerType = 3;
    // The owner is tested before the target, so an effect the own player aims at themselves counts
    // as 1, not 2.
    if (self->ownerData()->roleId == GlobalVar::roleId)
        playerType = 1;
    else if (target && target->ownerData() && target->ownerData()->roleId == GlobalVar::roleId)
        playerType = 2;
    // The record holds both parties weakly, so a queued request does not keep a removed entity
    // alive.
    collectList.push_back({self, eid, posX, posY, target, playerType});
}

// Sorts in place and is not stable: types 3a, 3b, 1 become 1, 3b, 3a, because the 1 trades places
// with the first 3. Do not count on request order within a type.
std::vector<QOR_EffectCollectData>& QOR_EffectManager::sort(
    std::vector<QOR_EffectCollectData>& list) {
    for (std::size_t i = 0; i < list.size(); ++i)
        for (std::size_t j = i + 1; j < list.size(); ++j)
            if (list[i].playerType > list[j].playerType) std::swap(list[i], list[j]);
    return list;
}

void QOR_EffectManager::playCollectedEffect() {
    if (!effectsOff()) {
        sort(collectList);
        // By index: an effect played here may ask for another one.
        for (std::size_t next = 0; next < collectList.size(); ++next) {
            // Checked before an effect starts, so one already begun may run past the budget.
            // Whatever is left is dropped by the clear below rather than carried to the next step,
            // and after the sort these are the least important requests.
            if (engine::Time::realtimeSinceStartup() - GlobalVar::frameStartTime > kFrameBudget)
                break;
            // A copy, because a request made while playing appends to collectList and may
            // reallocate it, which would leave a reference dangling. Such late requests are
            // reached by this same loop, after the sorted ones.
            QOR_EffectCollectData record = collectList[next];
            // An entity removed during the step takes its effects with it.
            auto self = record.self.lock();
            if (!self) continue;
            _playActionEffect(self, record.eid, record.posX, record.posY, record.target.lock());
        }
    }
    // Kept capacity: a steady stream of effects allocates no list per step.
    collectList.clear();
}

void QOR_EffectManager::_playActionEffect(const EffectOwnerPtr& self, const std::string& eid,
                                          float posX, float posY, const EffectOwnerPtr& target) {
    // An id without a usable row plays nothing.
    const auto row = QOR_EffectBase::configRow(eid);
    if (!row) return;
    const float delayTime = readFloat(*row, "delayTime");
    const std::int32_t posType = readInt(*row, "pos_type");
    const std::int32_t offsetUp = readInt(*row, "offsetUp");
    const float up = static_cast<float>(offsetUp);
    // Types 1 to 3 have their own placement and ignore delayTime. A missing type, or one below 1,
    // falls through to the plain effect after the switch.
    if (row->contains("type") && readInt(*row, "type") >= 1) {
        switch (readInt(*row, "type")) {
            case 3: {
                if (!self || !target) return;
                auto effect = createSkillEffect(eid);
                const engine::Vector2 at = target->ownerPoint();
                const auto q = engine::Quaternion::lookRotation({at.x, 0, at.y});
                effect->play(self, {at.x, up, at.y}, toVec4(q), {1, 1, 1});
                return;
            }
            // Stretches the effect between the two parties: centred halfway, turned from the
            // target towards the owner, and scaled along z by a third of the distance. With the
            // target at (0, 0) and the owner at (6, 0), it sits at x 3 with a z scale of 2.
            case 2: {
                if (!self || !target) return;
                const engine::Vector2 from = target->ownerPoint();
                const engine::Vector2 to = self->ownerPoint();
                const auto d = static_cast<float>(QOR_MathUtil::getDistanceByTwoPoint(to, from));
                auto effect = createSkillEffect(eid);
                const auto q = engine::Quaternion::lookRotation({to.x - from.x, 0, to.y - from.y});
                effect->play(self, {(to.x + from.x) / 2, up, (to.y + from.y) / 2}, toVec4(q),
                             {1, 1, d / 3});
                return;
            }
            case 1:
                playScatter(self, eid, *row, posType, offsetUp);
                return;
            // Types above 3 play nothing; they do not fall back to the plain effect.
            default:
                return;
        }
    }
    const std::int32_t mirror_y = readInt(*row, "mirror_y");
    // The raw position is queued with posType, not a resolved point, so the choice between owner
    // and given position is made when the effect is due. A negative delay is already due at the
    // next pass.
    if (delayTime != 0) {
        addDelayEffect(
            {eid, posX, posY, self, realTime() + delayTime, posType, offsetUp, mirror_y});
        return;
    }
    const engine::Vector2 at = posType == 0 ? self->ownerPoint() : engine::Vector2{posX, posY};
    playPlain(createSkillEffect(eid), self, at.x, at.y, offsetUp, mirror_y);
}

void QOR_EffectManager::playScatter(const EffectOwnerPtr& self, const std::string& eid,
                                    const engine::Json& row, std::int32_t posType,
                                    std::int32_t offsetUp) {
    const std::int32_t num = readInt(row, "num");
    const float interval = readFloat(row, "interval");
    const std::int32_t range = readInt(row, "range");
    const engine::Vector2 at = self->ownerPoint();
    const float now = realTime();
    for (std::int32_t i = 0; i < num; ++i) {
        // Both axes are drawn independently around the owner's present point, so copies land in a
        // square of whole-unit offsets, not in a circle.
        const float x = at.x + static_cast<float>(scatterOffset(range));
        const float y = at.y + static_cast<float>(scatterOffset(range));
        addDelayEffect(
            {eid, x, y, self, now + interval * static_cast<float>(i), posType, offsetUp, 0});
    }
}

std::int32_t QOR_EffectManager::scatterOffset(std::int32_t range) {
    // Zero has to leave early: the bounds would be 0 and -1, and the distribution requires the
    // lower one not to exceed the upper.
    if (range == 0) return 0;
    // A negative range scatters as its magnitude does; [-r, r) either way.
    const std::int64_t r = range < 0 ? -static_cast<std::int64_t>(range) : range;
    // A range of 3 draws from -3 to 2. The 64-bit type matters for the lowest 32-bit range, whose
    // magnitude does not fit in 32 bits, while the drawn value still does.
    std::uniform_int_distribution<std::int64_t> draw(-r, r - 1);
    return static_cast<std::int32_t>(draw(random_));
}

void QOR_EffectManager::playPlain(const std::shared_ptr<QOR_SkillEffect>& effect,
                                  const EffectOwnerPtr& self, float x, float y,
                                  std::int32_t offsetUp, std::int32_t mirror_y) {
    effect->play(self, {x, static_cast<float>(offsetUp), y}, plainRotation(mirror_y), {1, 1, 1});
}

// Registers the tick along with the record; onDelayEffect takes it off again once the list is
// empty.
void QOR_EffectManager::addDelayEffect(QOR_DelayEffect effect) {
    delayList.push_back(std::move(effect));
    defaultTimer()->add("onDelayEffect", 1, 0, delayCallback());
}

void QOR_EffectManager::onDelayEffect() {
    const float now = realTime();
    for (std::size_t i = 0; i < delayList.size();) {
        if (delayList[i].time > now) {
            ++i;
            continue;
        }
        // Moved out and erased before playing, so i already stands at the next record and must not
        // be advanced here.
        QOR_DelayEffect record = std::move(delayList[i]);
        delayList.erase(delayList.begin() + static_cast<std::ptrdiff_t>(i));
        // The owner may have been removed while the effect waited.
        auto self = record.player.lock();
        if (!self) continue;
        // For posType 0 the owner's point is read now, so the effect appears where the owner has
        // moved to during the wait.
        const engine::Vector2 at =
            record.posType == 0 ? self->ownerPoint() : engine::Vector2{record.posX, record.posY};
        playPlain(createSkillEffect(record.eid), self, at.x, at.y, record.offsetUp,
                  record.mirror_y);
    }
    if (delayList.empty()) defaultTimer()->removeCallback(delayCallback());
}

// The effect enters showingList before the caller has played it. That list shares ownership, so
// callers need not keep the pointer.
std::shared_ptr<QOR_SkillEffect> QOR_EffectManager::createSkillEffect(const std::string& eId) {
    auto effect = takeIdle(skillEffectPool, eId);
    if (!effect) effect = std::make_shared<QOR_SkillEffect>(eId);
    addShowingEffect(effect);
    return effect;
}

// Not added to showingList, so neither the sweep nor removeSkillEffect reaches it; whoever asked
// for it has to dispose it. The data is set on each call because a pooled object still carries
// that of its last use.
std::shared_ptr<QOR_BuffEffect> QOR_EffectManager::createBuffEffect(
    const std::string& eId, const std::shared_ptr<QOR_BuffData>& buffData) {
    auto effect = takeIdle(buffEffectPool, eId);
    if (!effect) effect = std::make_shared<QOR_BuffEffect>(eId);
    effect->data = buffData;
    return effect;
}

void QOR_EffectManager::addShowingEffect(std::shared_ptr<QOR_EffectBase> effect) {
    showingList.push_back(std::move(effect));
    auto timer = defaultTimer();
    // Tested first so that a series of effects does not register the sweep again and again.
    if (!timer->hasFunction(sweepCallback()))
        timer->add("onCheckEffectDispose", 5, 0, sweepCallback());
}

void QOR_EffectManager::onCheckEffectDispose() {
    for (std::size_t i = 0; i < showingList.size();) {
        if (!showingList[i]->canDispose()) {
            ++i;
            continue;
        }
        // The local pointer keeps the object alive through disposeObject after the list has let go
        // of it.
        auto effect = std::move(showingList[i]);
        showingList.erase(showingList.begin() + static_cast<std::ptrdiff_t>(i));
        effect->disposeObject();
    }
    if (showingList.empty()) defaultTimer()->removeCallback(sweepCallback());
}

// Stops what is already in showingList; requests of the same id still waiting in collectList or
// delayList play later. The sweep stays registered even if the list is now empty, and its next run
// removes it.
void QOR_EffectManager::removeSkillEffect(const std::string& eId) {
    for (std::size_t i = 0; i < showingList.size();) {
        if (showingList[i]->eId != eId) {
            ++i;
            continue;
        }
        auto effect = std::move(showingList[i]);
        showingList.erase(showingList.begin() + static_cast<std::ptrdiff_t>(i));
        effect->disposeObject();
    }
}

std::shared_ptr<QOR_BuffEffect> QOR_EffectManager::playBuffEffect(
    const EffectOwnerPtr& self, const std::shared_ptr<QOR_BuffData>& buffData) {
    // Callers must expect null here also for a missing owner or missing buff data.
    if (effectsOff() || !self || !buffData) return nullptr;
    auto effect = createBuffEffect(buffData->effect().value_or(""), buffData);
    const auto row = QOR_EffectBase::configRow(effect->eId);
    // Without a config row the effect is still played, at height 0 and unmirrored.
    const std::int32_t offsetUp = row ? readInt(*row, "offsetUp") : 0;
    const std::int32_t mirror_y = row ? readInt(*row, "mirror_y") : 0;
    const engine::Vector2 at = self->ownerPoint();
    effect->play(self, {at.x, static_cast<float>(offsetUp), at.y}, plainRotation(mirror_y),
                 {1, 1, 1});
    return effect;
}

void QOR_EffectManager::returnSkillEffect(std::shared_ptr<QOR_SkillEffect> effect) {
    putIdle(skillEffectPool, std::move(effect));
}

void QOR_EffectManager::returnBuffEffect(std::shared_ptr<QOR_BuffEffect> effect) {
    putIdle(buffEffectPool, std::move(effect));
}

void QOR_EffectManager::createmouseEffect() {
    LoadManager::getInstance().LoadSceneBundle(
        UrlManager::ModelPath(kMarker, "effects/fight"),
        LoadRequest::DownCompleteDelegate::withKey(
            engine::DelegateKey::of(this, &QOR_EffectManager::loadBodyComplete),
            [this, asked = generation_](LoadRequest& lr, const std::any& paramObj) {
                if (generation == asked) loadBodyComplete(lr, paramObj);
            }),
        {}, {}, {}, 2, 50, false);
}

void QOR_EffectManager::loadBodyComplete(LoadRequest& lr, const std::any&) {
    auto result = LoadManager::getInstance().getResource(lr, QOR_EffectBase::kOwnerTag);
    // A null result and a result of another type both give a null bundle, so they end in the same
    // error branch as a bundle without the marker.
    auto* bundle = dynamic_cast<BundleLoadParam*>(result.get());
    engine::GameObject* marker = bundle ? bundle->getSceneObject(kMarker, -1) : nullptr;
    if (!marker) {
        engine::Log::error("鼠标点击特效不存在啦");
        return;
    }
    mouseeffect = marker;
    engine::GameObject* container = QOR_ContainerUtil::getConainer("Thing");
    marker->transform()->setParent(container ? container->transform() : nullptr);
    marker->transform()->setLocalEulerAngles({180, 0, 0});
}

// Does nothing until the marker has loaded. The map's y goes to the scene's z, with the height
// fixed at -0.1.
void QOR_EffectManager::mouseEffect(engine::Vector2 targetPos) {
    engine::GameObject* marker = mouseeffect.get();
    if (!marker || GlobalVar::MapEditMode) return;
    marker->transform()->setLocalPosition({targetPos.x, -0.1f, targetPos.y});
}

// Hides by moving the marker far off, not by deactivating it, so the next mouseEffect call brings
// it back without further steps.
void QOR_EffectManager::hidemouseEffect() {
    mouseEffect({100000, 100000});
}
