#pragma once

#include <cstdint>
#include <memory>

#include "engine/codec/JsonReader.h"
#include "entities/records/AnData.h"
#include "entities/records/IFollower.h"
#include "entities/records/QOR_WingData.h"
#include "entities/records/RoleSysData.h"
#include "entities/records/S2CUpdateDescCmd.h"

// The record of a follower: pet, escort, sword companion, magic item, spirit beast or fairy
// child, told apart by followType; its model comes from the table of its type.
class PetData : public AnData, public IFollower {
  public:
    static constexpr std::int32_t kPet = 1;
    static constexpr std::int32_t kEscort = 3;
    static constexpr std::int32_t kSwordsman = 4;
    static constexpr std::int32_t kMagicItem = 5;
    static constexpr std::int32_t kSpiritBeast = 6;
    static constexpr std::int32_t kFairyChild = 7;

    PetData();

    std::int32_t followType() override { return _followType; }
    void followType(std::int32_t value) override { _followType = value; }
    std::int64_t master_id() override { return _master_id; }
    void master_id(std::int64_t value) override { _master_id = value; }
    std::int32_t mount_shape() override { return _mount_shape; }
    // The ride id follows the shape.
    void mount_shape(std::int32_t value) override;
    std::int32_t mountsData() override { return _mountsData; }
    std::int32_t state() override { return AnData::state(); }
    void state(std::int32_t value) override { AnData::state(value); }
    std::int32_t weapon_shape() override { return _weapon_shape; }
    // Builds the weapon record for that level.
    void weapon_shape(std::int32_t value) override;
    std::int32_t mountType() override { return _mountType; }
    void mountType(std::int32_t value) override { _mountType = value; }
    std::shared_ptr<RoleSysData> weaponData() override { return _weaponData; }
    std::shared_ptr<QOR_WingData> wingData() override { return _wingData; }

    std::int32_t beast_id() const { return _beast_id; }
    // An escort or sword companion takes its configuration row on the first id.
    void beast_id(std::int32_t id);
    std::int32_t followTarget() const { return _followTarget; }
    void followTarget(std::int32_t value);
    bool hasWing() const { return _wingData && _wingData->wingId() != 0; }
    std::int32_t resType() const { return _resType; }

    Text modelSrc() override;
    void modelSrc(Text value) override { AnData::modelSrc(std::move(value)); }
    Text srcCid() override;
    void srcCid(Text value) override { AnData::srcCid(std::move(value)); }

    // The display update of a follower without an entity: the flying disc and the back
    // ornament; other commands are not a follower's.
    void UpdateDisplay(S2CUpdateDescCmd cmd, std::uint32_t id);

    const std::shared_ptr<const engine::Json>& config() const { return _config; }

  private:
    void loadConfig();
    void nameSwordsman();

    std::int32_t _beast_id = 0;
    std::int32_t _followTarget = 0;
    std::int32_t _followType = 0;
    std::int64_t _master_id = 0;
    std::int32_t _mount_shape = 0;
    std::int32_t _mountsData = 0;
    std::int32_t _mountType = 0;
    std::int32_t _resType = 0;
    std::int32_t _weapon_shape = 0;
    std::shared_ptr<RoleSysData> _weaponData;
    std::int32_t _weaponType = 0;
    std::shared_ptr<QOR_WingData> _wingData;
    std::shared_ptr<const engine::Json> _config;
};
