#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "entities/records/PreWalkData.h"
#include "entities/records/ThingData.h"

class QOR_AttackVO;
class QOR_BuffData;

// The record of every living entity: hit points, speed, permissions, attributes, the shield
// and a move that came before the entity.
class AnData : public ThingData {
  public:
    static constexpr std::size_t kAttrCount = 57;
    static constexpr std::string_view kEnemyColor = "<color=#ff634a>";
    static constexpr std::string_view kFriendColor = "<color=white>";

    bool isDead() override;
    std::string nameColor() override;

    virtual bool hurt() { return true; }
    virtual std::int32_t life_num() { return 0; }
    virtual bool repelled() { return false; }
    virtual std::uint32_t ExtraHp() { return _extraHp; }
    virtual void ExtraHp(std::uint32_t value) { _extraHp = value; }
    virtual std::uint32_t MaxExtraHp() { return _maxExtraHp; }
    virtual void MaxExtraHp(std::uint32_t value) { _maxExtraHp = value; }
    virtual std::uint32_t ExtraHpFixedHurt() { return _extraHpFixedHurt; }
    virtual void ExtraHpFixedHurt(std::uint32_t value) { _extraHpFixedHurt = value; }
    // Stores the shield and tells the scripts "ON_EXTRA_HP".
    virtual void SetExtraHpData(std::uint32_t cur, std::uint32_t max, std::uint32_t fixedHurt);

    std::int32_t hp() const { return _hp; }
    // The registry shows the change on the entity, when there is one.
    void hp(std::int32_t value);
    std::int32_t maxHp() const { return _maxHp; }
    void maxHp(std::int32_t value) { _maxHp = value; }
    double spd() const { return _spd; }
    void spd(double value);
    // World units per second; computed once per speed change, as every walker asks each frame.
    double actSpeed();
    bool canBeAttacked();
    // Move (1) and attack (3) permissions; every other action is allowed.
    bool getBuffCanDo(std::int32_t type) const;
    // The first buff of the id, or null.
    QOR_BuffData* findBuffVo(std::int32_t id) const;
    // Every buff of the id.
    void removeBuffData(std::int32_t id);
    // Indexes outside 0..56 are ignored.
    void setAttrValue(std::int32_t index, std::int32_t val);
    std::int32_t getAttrValue(std::int32_t index) const;
    void SetPreWalkData(std::int64_t globalId, float sx, float sy, float dx, float dy,
                        std::uint16_t speed);

    std::shared_ptr<QOR_AttackVO> attacking;
    std::vector<std::shared_ptr<QOR_BuffData>> buffDataList;
    bool canMove = true;
    bool canAttack = true;
    std::int32_t charm = 0;
    // Nonzero overrides the name colour rules.
    std::int32_t colorId = 0;
    std::int32_t fighting = 0;
    std::optional<PreWalkData> m_PreWalkData;
    bool ShowLongMaiDi = false;
    bool isSetDead = false;
    bool IsUI = false;
    std::int32_t killValue = 0;
    std::int32_t pkValue = 0;
    std::int32_t space_id = 0;
    std::int32_t toughness = 0;
    std::int32_t fightPower = 0;
    std::int32_t duplicateId = 0;

  protected:
    // The hero's camp, 0 before the hero exists.
    static std::int32_t heroCamp();
    bool isHero() const;

    double _actSpd = -1;
    double _spd = 0;
    std::int32_t _hp = 1;
    std::uint32_t _extraHp = 0;
    std::uint32_t _maxExtraHp = 0;
    std::uint32_t _extraHpFixedHurt = 0;
    std::int32_t _maxHp = 1;
    // Created on the first write.
    std::vector<std::int32_t> attrs;
};
