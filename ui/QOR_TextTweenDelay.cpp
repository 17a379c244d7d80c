/*
 * Queues floating combat texts and releases a few at a time from a frame timer, so a burst of hits
 * is spread over several ticks. Both addTextTween overloads append a request and start the timer;
 * delayTextTween takes requests in order, drops those whose things are gone and builds the rest
 * through addFightText or addSkillFlyTxt, which hand them to textEffect. The timer is removed when
 * the queue runs empty. While a full window is open, new requests are refused and waiting ones
 * discarded.
 */
#include "ui/QOR_TextTweenDelay.h"

#include <cmath>

#include "core/GlobalVar.h"
#include "core/QOR_FrameTimerManager.h"
#include "data/CommonConfig.h"
#include "data/MyUISettings.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "entities/core/ThingUtil.h"
#include "ui/NumberSprite.h"
#include "ui/QOR_TextTweenDefine.h"
#include "ui/UICreate.h"
#include "world/QOR_MapConfig.h"

namespace {

using D = QOR_TextTweenDefine;

std::unique_ptr<QOR_TextTweenDelay>& current() {
    static std::unique_ptr<QOR_TextTweenDelay> queue;
    return queue;
}

// Picks the motion passed to beginTween. Only MY_SOURCE looks at the type; HUDUN_SOURCE falls to
// the default, 1. Skill names use 3, the same as a critical hit of MY_SOURCE.
int motionStyle(int type, int attSource) {
    switch (attSource) {
        case D::OTHER_SOURCE:
        case D::EXP_SOURCE:
            return 2;
        case D::MY_SOURCE:
            return type == D::TYPE_CRITICAL ? 3 : 1;
        case D::FQ_SOURCE:
            return 4;
        case D::PET_SOURCE:
            return 5;
        default:
            return 1;
    }
}

}  // namespace

QOR_TextTweenDelay& QOR_TextTweenDelay::getInstance() {
    if (!current()) current() = std::make_unique<QOR_TextTweenDelay>();
    return *current();
}

void QOR_TextTweenDelay::dispose() {
    // Goes to the holder directly, since getInstance would create a queue just to destroy it.
    auto& queue = current();
    if (!queue) return;
    queue->delayList.clear();
    queue->textEffect.destroy();
    // Must come before the reset, because the timer's task is bound to this object.
    queue->stop();
    queue.reset();
}

// start and stop each build their own binding, so both must name the same object and method for
// remove to find what add registered.
QOR_FrameTimeItem::OnTick0 QOR_TextTweenDelay::task() {
    return QOR_FrameTimeItem::OnTick0::bind(this, &QOR_TextTweenDelay::delayTextTween);
}

void QOR_TextTweenDelay::start() {
    // Keeps a burst of requests from adding the task again for each one.
    if (isRunning) return;
    isRunning = true;
    QOR_FrameTimerManager::getInstance("default")->add("delayTextTween", 3, 0, task());
}

void QOR_TextTweenDelay::stop() {
    isRunning = false;
    QOR_FrameTimerManager::getInstance("default")->remove(task());
}

void QOR_TextTweenDelay::addTextTween(std::int64_t sid, std::int64_t aid, engine::Vector2 showPos,
                                      engine::Vector2 attackPos, const std::string& wa,
                                      const std::string& wn) {
    // The limit counts everything waiting, fight texts included, but only skill names are turned
    // away by it.
    if (GlobalVar::isFullWindow || delayList.size() >= kSkillNameLimit) return;
    delayList.push_back({2, sid, aid, 0, 0, 0, showPos, attackPos, wa, wn});
    start();
}

void QOR_TextTweenDelay::addTextTween(std::int64_t sid, std::int64_t aid, engine::Vector2 showPos,
                                      engine::Vector2 attackPos, int type, int num, int attSource) {
    if (GlobalVar::isFullWindow) return;
    delayList.push_back({1, sid, aid, type, num, attSource, showPos, attackPos, {}, {}});
    start();
}

bool QOR_TextTweenDelay::gone(std::int64_t roleId) {
    // An id of 0 stands for no thing and never counts as gone.
    return roleId != 0 && !ThingUtil::instance().getThingById(roleId);
}

void QOR_TextTweenDelay::delayTextTween() {
    if (GlobalVar::isFullWindow) delayList.clear();
    const double t0 = engine::Time::realtimeSinceStartup();
    int shown = 0;
    while (!delayList.empty() && engine::Time::realtimeSinceStartup() - t0 < kReleaseBudget) {
        // Moved out first, because pop_front destroys the element.
        QOR_TextTweenData request = std::move(delayList.front());
        delayList.pop_front();
        // Dropped requests do not count towards kTextsPerRelease, though they do use up the time
        // budget.
        if (gone(request.showId) || gone(request.attackerId)) continue;
        if (request.ttype == 2)
            addSkillFlyTxt(request.wa, request.wn, request.attackPos, request.showPos);
        else if (request.ttype == 1)
            addFightText(request.type, request.num, request.attSource, request.attackPos,
                         request.showPos);
        if (++shown >= kTextsPerRelease) break;
    }
    if (delayList.empty()) stop();
}

float QOR_TextTweenDelay::between(float low, float high) {
    return std::uniform_real_distribution<float>(low, high)(random_);
}

engine::Vector3 QOR_TextTweenDelay::foreshortened(engine::Vector3 offset) {
    // Depth is stretched one way and shrunk the other: if CAM_TAN were 0.5, z = 2 would become 4
    // and z = -2 would become -1.
    if (offset.z > 0)
        offset.z /= QOR_MapConfig::CAM_TAN;
    else
        offset.z *= QOR_MapConfig::CAM_TAN;
    return offset;
}

void QOR_TextTweenDelay::addFightText(int type, int num, int attSource, engine::Vector2 attackPos,
                                      engine::Vector2 showPos) {
    // Unknown types leave before a row is created.
    if (type != D::TYPE_NORMAL && type != D::TYPE_CRITICAL && type != D::TYPE_DODGE &&
        type != D::TYPE_JUMP_DODGE)
        return;
    NumberSprite* row = UICreate::createNumberSprite(nullptr, 0, 0);
    // For FQ_SOURCE and PET_SOURCE a normal or critical hit gets the source's leading sprite and a
    // dodge gets none. Other sources get a sprite for the type instead, unless the hit is normal.
    // A num of 0 adds neither sign nor digits.
    const bool follower = attSource == D::FQ_SOURCE || attSource == D::PET_SOURCE;
    if ((type == D::TYPE_NORMAL || type == D::TYPE_CRITICAL) && follower)
        row->addPreType(attSource);
    if (type != D::TYPE_NORMAL && !follower) row->addActType(attSource, type);
    if (num > 0) {
        row->addAdd(attSource);
        row->addNum(attSource, num);
    } else if (num < 0) {
        row->reduceRe(attSource);
        // The magnitude in 64 bits: the damage of INT_MIN has no 32-bit negation.
        row->reduceNum(attSource, -static_cast<std::int64_t>(num));
    }
    row->gameObject()->setName("num");
    // A build whose layers do not name "FightText" keeps the row's layer.
    if (const int layer = engine::LayerMask::nameToLayer("FightText"); layer >= 0)
        row->gameObject()->setLayer(layer);
    row->buildNums();
    // The text flies from the attacker through the target, with map y becoming world z: an attack
    // from (1, 1) on (4, 5) gives (3, 0, 4), normalized to (0.6, 0, 0.8).
    const engine::Vector3 d =
        engine::Vector3{showPos.x - attackPos.x, 0, showPos.y - attackPos.y}.normalized();
    // The random factor makes repeated hits between the same two places land apart.
    const float distance = type == D::TYPE_CRITICAL
                               ? CommonConfig::getCriFlyWordDis() * between(1.2f, 1.3f)
                               : CommonConfig::getFlyWordDis() * between(1.25f, 1.45f);
    textEffect.beginTween(showPos, row, foreshortened(d * distance), motionStyle(type, attSource));
}

void QOR_TextTweenDelay::addSkillFlyTxt(const std::string&, const std::string& wn, engine::Vector2,
                                        engine::Vector2 showPos) {
    if (wn.empty()) return;
    auto* sprite = UICreate::createPoolSprite(nullptr, wn, MyUISettings::number(), "default");
    sprite->transform()->setLocalScale(NumberSprite::DEFAULT_NUMSIZE);
    // Roughly the quarter turn from 270 to 360 degrees, so x is negative and z positive: 5.5 gives
    // about (-0.71, 0, 0.71). The attacker's position is not used for skill names.
    const float a = between(4.71f, 6.28f);
    const engine::Vector3 d{std::sin(a), 0, std::cos(a)};
    textEffect.beginTween(showPos, sprite, foreshortened(d * CommonConfig::getCriFlyWordDis()), 3);
}
