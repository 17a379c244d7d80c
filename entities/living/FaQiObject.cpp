/*
 * Moves an object around its master on a circle. initData takes the radius and height from the
 * role config; frameScript then advances the angle while a turn is running and eases towards the
 * resulting orbit point. _addAn and _standStateTime decide between turning and pausing.
 */
#include "entities/living/FaQiObject.h"

#include <cmath>

#include "data/QOR_RoleConfigUtil.h"
#include "engine/core/Random.h"
#include "engine/time/Time.h"
#include "entities/records/PetData.h"

void FaQiObject::initData(std::shared_ptr<ThingData> value) {
    auto* record = dynamic_cast<PetData*>(value.get());
    // Done before the base call because value is moved away there, and so that the record already
    // carries its scale when the base reads it.
    if (record) record->scale(QOR_RoleConfigUtil::getLingBaoModelSca(record->beast_id()));
    Follower::initData(std::move(value));
    if (!record) return;
    _curAn = engine::Random::range(0.0f, kFullTurn);
    const auto [range, height] = QOR_RoleConfigUtil::getLingBaoModelFollow(record->beast_id());
    _rang = range;
    _height = height;
    genNextTime();
}

void FaQiObject::genNextTime() {
    _standStateTime =
        engine::Time::time() + engine::Random::range(kPauseMinSeconds, kPauseMaxSeconds + 1);
}

void FaQiObject::moveToPoint(engine::Vector2 tp) {
    // A gap of 10 shrinks to 9, then to 8.1, so the object trails a moving master.
    const engine::Vector2 next = _currentPoint + (tp - _currentPoint) * RATE;
    setPosPoint(next.x, next.y);
}

void FaQiObject::frameScript() {
    Follower::frameScript();
    setHeightPos(_height);
    const std::shared_ptr<ThingPlayer> owner = Follower::getFollowTarget();
    if (!owner) return;
    // A turn of 3.14 takes about 157 frames at 0.02 each.
    if (_addAn > 0) {
        _addAn -= RANGE_SPEED;
        _curAn = std::fmod(_curAn + RANGE_SPEED, kFullTurn);
        if (_addAn <= 0) genNextTime();
    }
    const engine::Vector2 center = owner->currentPoint();
    moveToPoint({center.x + _rang * std::sin(_curAn), center.y + _rang * std::cos(_curAn)});
    if (_standStateTime != -1 && engine::Time::time() > _standStateTime) {
        _standStateTime = -1;
        // Half a turn to one and a half turns, from the next frame.
        _addAn = engine::Random::range(kFullTurn / 2, kFullTurn * 1.5f);
    }
}
