/*
 * Answers a monster's properties from its configuration row, which is chosen when the cid is set.
 * Most getters read one field of that row on each call. Name, level, scale and model combine the
 * row with values the record itself holds or fall back to another field.
 */
#include "entities/records/MonsterData.h"

#include "data/PackConfig.h"
#include "entities/records/AnKind.h"
#include "entities/records/RecordRow.h"

MonsterData::MonsterData() {
    category("monster");
    kind = AnKind::MONSTER;
}

void MonsterData::cid(Text value) {
    AnData::cid(value);
    // Every field read depends on this row, so the cid has to be set before the getters can give
    // configured values. A null cid drops the row.
    _config = value ? PackConfig::getThingConfig(*value) : nullptr;
}

ThingData::Text MonsterData::field(std::string_view name) const {
    return RecordRow::text(_config, name);
}

std::int32_t MonsterData::number(std::string_view name) const {
    return RecordRow::integer(_config, name);
}

ThingData::Text MonsterData::deadSound() {
    return field("dead_sound");
}
ThingData::Text MonsterData::effect() {
    return field("effect");
}
ThingData::Text MonsterData::headSrc() {
    return field("head_src");
}
ThingData::Text MonsterData::material() {
    return field("material");
}

ThingData::Text MonsterData::modelSrc() {
    Text model = field("model_src");
    // The model falls back in steps: "model_src", then "jid", then the cid itself.
    return model ? model : srcCid();
}

std::int32_t MonsterData::monster_type() {
    return number("monster_type");
}
std::int32_t MonsterData::isboss() {
    return number("F0");
}

ThingData::Text MonsterData::nickname() {
    // A name already on the record wins over the table. A name found is kept; a missing one is
    // looked up again on the next call.
    if (!_nickname) _nickname = field("name");
    return _nickname;
}

engine::Vector3 MonsterData::scale() {
    const float factor = RecordRow::optionalFloat(_config, "scale").value_or(1.0f);
    const engine::Vector3 base = AnData::scale();
    // The table's factor multiplies the record's own scale: 2 on a base of 1.5 gives 3, and a row
    // without one leaves the base unchanged.
    return {base.x * factor, base.y * factor, base.z * factor};
}

ThingData::Text MonsterData::srcCid() {
    Text jid = field("jid");
    return jid ? jid : cid();
}

float MonsterData::volume() {
    // The width is in hundredths: 150 gives 1.5.
    return static_cast<float>(number("width")) * 0.01f;
}
ThingData::Text MonsterData::effectPath() {
    return field("effect_path");
}
ThingData::Text MonsterData::effectName() {
    return field("effect_name");
}
ThingData::Text MonsterData::effectPivot() {
    return field("effect_pivot");
}
bool MonsterData::hurt() {
    // The field is inverted: 0 means the monster can be hurt, any other number means it cannot.
    // repelled reads its field the same way.
    return number("hurt") == 0;
}
std::int32_t MonsterData::life_num() {
    return number("life_num");
}

std::int32_t MonsterData::lvl() {
    const std::int32_t own = AnData::lvl();
    // A positive level on the record overrides the table: 0 with a table level of 35 gives 35,
    // while 40 stays 40.
    return own > 0 ? own : number("lvl");
}

bool MonsterData::repelled() {
    return number("repelled") == 0;
}
std::int32_t MonsterData::noAutoAttack() {
    return number("noAutoAttack");
}
std::int32_t MonsterData::panel_offset_x() {
    return number("panel_offset_x");
}
std::int32_t MonsterData::panel_offset_y() {
    return number("panel_offset_y");
}
ThingData::Text MonsterData::words() {
    return field("words");
}
