#pragma once

#include <memory>

#include "engine/codec/JsonReader.h"
#include "entities/records/AnData.h"

// A monster's or NPC's record: most display values come from its configuration row, which is
// taken again whenever the id changes.
class MonsterData : public AnData {
  public:
    using Row = std::shared_ptr<const engine::Json>;

    MonsterData();

    void cid(Text value) override;
    Text cid() override { return AnData::cid(); }
    Text deadSound() override;
    Text effect() override;
    void effect(Text value) override { AnData::effect(std::move(value)); }
    Text headSrc() override;
    Text material() override;
    Text modelSrc() override;
    void modelSrc(Text value) override { AnData::modelSrc(std::move(value)); }
    std::int32_t monster_type() override;
    std::int32_t isboss() override;
    // The row's name is kept in the record on the first read without a name.
    Text nickname() override;
    void nickname(Text value) override { AnData::nickname(std::move(value)); }
    engine::Vector3 scale() override;
    void scale(engine::Vector3 value) override { AnData::scale(value); }
    Text srcCid() override;
    void srcCid(Text value) override { AnData::srcCid(std::move(value)); }
    float volume() override;
    void volume(float value) override { AnData::volume(value); }
    Text effectPath() override;
    Text effectName() override;
    Text effectPivot() override;
    bool hurt() override;
    std::int32_t life_num() override;
    std::int32_t lvl() override;
    void lvl(std::int32_t value) override { AnData::lvl(value); }
    bool repelled() override;

    std::int32_t noAutoAttack();
    std::int32_t panel_offset_x();
    std::int32_t panel_offset_y();
    Text words();

    const Row& config() const { return _config; }

    bool underCollect = false;

  private:
    Text field(std::string_view name) const;
    std::int32_t number(std::string_view name) const;

    Row _config;
};
