#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Vector3.h"

// The record every entity carries: identity, kind, configuration row, model, place and a few
// display values. Setters only store; the getters that compute something keep the result.
class ThingData {
  public:
    using Text = std::optional<std::string>;

    static constexpr std::string_view kDefaultNameColor = "<color=#FFFFFF>";

    ThingData() = default;
    virtual ~ThingData() = default;
    ThingData(const ThingData&) = delete;
    ThingData& operator=(const ThingData&) = delete;

    virtual std::int32_t camp_id() { return _camp_id; }
    virtual void camp_id(std::int32_t value) { _camp_id = value; }
    // "mounts" for source models beginning with 6 or 7, else "monster"; kept once read.
    virtual Text category();
    virtual void category(Text value) { _category = std::move(value); }
    virtual Text cid() { return _cid; }
    virtual void cid(Text value) { _cid = std::move(value); }
    virtual Text deadSound() { return std::nullopt; }
    virtual Text effect() { return _effect; }
    virtual void effect(Text value) { _effect = std::move(value); }
    virtual Text headSrc() { return std::nullopt; }
    virtual bool isCollect() { return false; }
    virtual bool isDead() { return false; }
    virtual Text material() { return std::nullopt; }
    // The source model unless set; kept once read.
    virtual Text modelSrc();
    virtual void modelSrc(Text value) { _modelSrc = std::move(value); }
    virtual std::int32_t monster_type() { return 0; }
    virtual std::int32_t isboss() { return -1; }
    virtual std::string nameColor() { return std::string(kDefaultNameColor); }
    virtual Text nickname() { return _nickname; }
    virtual void nickname(Text value) { _nickname = std::move(value); }
    virtual std::int64_t partner_id() { return _partner_id; }
    virtual void partner_id(std::int64_t value) { _partner_id = value; }
    virtual std::string partner_name() { return _partner_name; }
    virtual void partner_name(std::string value) { _partner_name = std::move(value); }
    virtual engine::Vector3 scale() { return _scale; }
    virtual void scale(engine::Vector3 value) { _scale = value; }
    // The "jid" of the monster or NPC row of cid, else cid; kept once read.
    virtual Text srcCid();
    virtual void srcCid(Text value) { _srcCid = std::move(value); }
    virtual std::int32_t state() { return _state; }
    virtual void state(std::int32_t value) { _state = value; }
    virtual std::string titleTxt() { return titleOf(nickname().value_or("")); }
    virtual void volume(float value) { _volume = value; }
    virtual float volume() { return _volume; }
    virtual std::int32_t wedding_type() { return _wedding_type; }
    virtual void wedding_type(std::int32_t value) { _wedding_type = value; }
    virtual Text effectPath() { return std::nullopt; }
    virtual Text effectName() { return std::nullopt; }
    virtual Text effectPivot() { return std::nullopt; }
    virtual std::int32_t lvl() { return _lvl; }
    virtual void lvl(std::int32_t value) { _lvl = value; }

    // roleId as 16 upper-case hexadecimal digits (two's complement), formatted once.
    const std::string& CharId();

    std::int32_t dir = 5;
    std::int32_t fight_state = 0;
    // For a gate scene object the target scene id: the description fills it with the value
    // that also gives cid.
    std::int32_t gender = 0;
    bool isModel = false;
    std::int32_t kind = 0;
    std::int32_t map_force_state = 0;
    std::int32_t map_jump_state = 0;
    std::int32_t map_swim_state = 0;
    float px = 0;
    float py = 0;
    float pz = 0;
    // Negative for entities that the client makes itself.
    std::int64_t roleId = 0;
    engine::Vector3 rotation{0, 0, 0};
    bool safeArea = false;
    std::int32_t scene_id = 0;
    bool showShadow = true;
    std::int32_t titleId = 0;
    Text guildName;
    Text spouseName;
    std::int32_t xianwuStage = 0;
    // Server seconds at which a boss returns.
    std::int64_t RefreshTime = 0;
    Text sCharId;

  protected:
    // The name line of the head: a monster shows its level after the name.
    std::string titleOf(std::string_view name);

    std::int32_t _camp_id = 0;
    Text _category;
    Text _cid;
    Text _effect;
    Text _modelSrc;
    Text _nickname;
    std::int64_t _partner_id = 0;
    std::string _partner_name;
    engine::Vector3 _scale{1, 1, 1};
    Text _srcCid;
    std::int32_t _lvl = 0;
    // 2 while riding a mount.
    std::int32_t _state = 0;
    std::int32_t _wedding_type = 0;
    float _volume = 0;
};
