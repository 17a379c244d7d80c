/*
 * Keeps the combat state of a living entity and passes two kinds of change on: hit points go to
 * the current record host, the shield goes to the scripts as an event. The walking speed is
 * derived from the speed percentage and cached until that changes. Whether a record is the hero's
 * is decided by comparing its role id with the global one, which affects both attackability and
 * name colour.
 */
#include "entities/records/AnData.h"

#include "combat/effects/QOR_BuffData.h"
#include "core/GlobalVar.h"
#include "core/MsgUtil.h"
#include "core/ToolUtil.h"
#include "data/CommonConfig.h"
#include "entities/records/AnKind.h"
#include "entities/records/RoleData.h"
#include "entities/records/ThingRecordHost.h"

namespace {

engine::Value textValue(const ThingData::Text& text) {
    return text ? engine::Value(*text) : engine::Value();
}

bool inAttrRange(std::int32_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < AnData::kAttrCount;
}

}  // namespace

void AnData::hp(std::int32_t value) {
    _hp = value;
    // The new value is stored first, so the host reads it from the record. It is not clamped to 0
    // or _maxHp here.
    if (ThingRecordHost* host = ThingRecordHost::current()) host->onHpChanged(*this);
}

void AnData::spd(double value) {
    _spd = value;
    // -1 marks the cached speed as stale; the next actSpeed call computes it again.
    _actSpd = -1;
}

double AnData::actSpeed() {
    // _spd is a percentage of the base speed: base 300 with _spd 50 gives 300 * 50 * 0.01 = 150.
    if (_actSpd == -1) _actSpd = CommonConfig::getBaseSpeed() * _spd * 0.01;
    return _actSpd;
}

bool AnData::isDead() {
    if (_hp <= 0) return true;
    // Asking has a side effect: positive hit points clear the mark that also blocks canBeAttacked.
    isSetDead = false;
    return false;
}

bool AnData::canBeAttacked() {
    if (kind != AnKind::MONSTER && kind != AnKind::PLAYER) return false;
    return !isHero() && _hp > 0 && !isSetDead;
}

bool AnData::getBuffCanDo(std::int32_t type) const {
    if (type == 1) return canMove;
    if (type == 3) return canAttack;
    return true;
}

QOR_BuffData* AnData::findBuffVo(std::int32_t id) const {
    for (const auto& buff : buffDataList) {
        if (buff && buff->buffId() == id) return buff.get();
    }
    return nullptr;
}

void AnData::removeBuffData(std::int32_t id) {
    std::erase_if(buffDataList, [id](const auto& buff) { return buff && buff->buffId() == id; });
}

void AnData::setAttrValue(std::int32_t index, std::int32_t val) {
    if (!inAttrRange(index)) return;
    // The first valid write creates all 57 values as 0; until then getAttrValue returns 0 for any
    // index.
    if (attrs.empty()) attrs.assign(kAttrCount, 0);
    attrs[static_cast<std::size_t>(index)] = val;
}

std::int32_t AnData::getAttrValue(std::int32_t index) const {
    if (attrs.empty() || !inAttrRange(index)) return 0;
    return attrs[static_cast<std::size_t>(index)];
}

void AnData::SetPreWalkData(std::int64_t globalId, float sx, float sy, float dx, float dy,
                            std::uint16_t speed) {
    // A table without a base speed must not make an infinite speed.
    const std::int32_t base = CommonConfig::getBaseSpeed();
    // A ratio, not a percentage: speed 300 over base 200 gives 1.5.
    const double factor = base > 0 ? static_cast<double>(speed) / base : 0.0;
    m_PreWalkData = PreWalkData{globalId, sx, sy, dx, dy, factor};
}

void AnData::SetExtraHpData(std::uint32_t cur, std::uint32_t max, std::uint32_t fixedHurt) {
    MaxExtraHp(max);
    ExtraHp(cur);
    ExtraHpFixedHurt(fixedHurt);
    // Sent after the three values are stored, with the maximum before the current value.
    MsgUtil::dispatchToLua({"ON_EXTRA_HP", CharId(), textValue(srcCid()), max, cur, fixedHurt});
}

std::string AnData::nameColor() {
    if (colorId != 0) return ToolUtil::getNameTxtColor(colorId);
    if (kind == AnKind::NPC) return std::string(kFriendColor);
    if (!isHero()) {
        const std::int32_t camp = camp_id();
        // Before the hero exists heroCamp is 0, so an entity of camp 2 gets the enemy colour.
        if (camp != 0) return std::string(camp == heroCamp() ? kFriendColor : kEnemyColor);
        if (kind == AnKind::MONSTER) return std::string(kEnemyColor);
    }
    return ThingData::nameColor();
}

std::int32_t AnData::heroCamp() {
    ThingRecordHost* host = ThingRecordHost::current();
    RoleData* hero = host ? host->hero() : nullptr;
    return hero ? hero->camp_id() : 0;
}

bool AnData::isHero() const {
    return roleId == GlobalVar::roleId;
}
