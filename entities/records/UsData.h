#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Vector3.h"
#include "entities/records/AnData.h"
#include "entities/records/MorvathData.h"
#include "entities/records/QOR_FactionVo.h"
#include "entities/records/QOR_WingData.h"
#include "entities/records/RoleSysData.h"

// The record of a player character: ride, worn parts, guild, team and PK values, and the rules
// that turn them into the body's model, the name colour and the text over the head.
class UsData : public AnData {
  public:
    static constexpr std::int32_t kSwimRide = 1;
    static constexpr std::int32_t kFirstMount = 101;
    static constexpr std::int32_t kFirstSeat = 4000;
    static constexpr std::int32_t kFirstFlyingSword = 10000;
    static constexpr std::int32_t kWeaponResType = 2;
    static constexpr std::int32_t kPartnerTextId = 105584;

    UsData();

    std::int32_t shenbing_id() const { return _shenbing_id; }
    // 0 keeps no weapon record.
    void shenbing_id(std::int32_t id);
    const std::shared_ptr<RoleSysData>& weaponData() const { return _weaponData; }

    bool hasMount() const { return mountsData >= kFirstMount && mountsData < kFirstSeat; }
    bool hasSeat() const { return mountsData >= kFirstSeat && mountsData < kFirstFlyingSword; }
    bool hasFlyingSword() const { return mountsData >= kFirstFlyingSword; }
    bool hasWing() const { return wingData && wingData->wingId() != 0; }
    std::int32_t wingId() const { return wingData ? wingData->wingId() : 0; }
    bool hasMorvath() const { return morvathData && morvathData->morvathId() != 0; }
    std::int32_t morvathId() const { return morvathData ? morvathData->morvathId() : 0; }

    Text deadSound() override;
    Text modelSrc() override { return modelName(_modelSrc); }
    void modelSrc(Text value) override { AnData::modelSrc(std::move(value)); }
    std::string nameColor() override;
    Text srcCid() override { return modelName(_srcCid); }
    void srcCid(Text value) override { AnData::srcCid(std::move(value)); }
    std::string titleTxt() override;
    float volume() override;
    void volume(float value) override { AnData::volume(value); }

    // The camp's name and two spaces; only the spaces for an unknown camp.
    static std::string GetCampName(std::int32_t camp);
    // The configured offset of the name over the head; zero when the scripts give none.
    engine::Vector3 GetNamePos(bool isSwim);

    std::int32_t angry = 0;
    Text baseName;
    std::int32_t career = 1;
    std::int64_t escort_id = 0;
    QOR_FactionVo factionVo;
    std::int64_t faqi_id = 0;
    std::int32_t jumpValue = 0;
    Text league_name;
    std::int64_t lingmao_id = 0;
    std::int32_t luomo_id = 0;
    std::int32_t mountsData = 0;
    std::int32_t onLine = 0;
    std::int64_t pet_id = 0;
    std::int32_t pk_state = 0;
    std::uint32_t pk_num = 0;
    std::int32_t serverId = 0;
    Text serverPrev;
    std::int32_t skillBuffIcon = 0;
    std::int32_t sword_pool = 0;
    std::int32_t tian_gang = 0;
    std::shared_ptr<QOR_WingData> wingData;
    std::shared_ptr<MorvathData> morvathData;
    std::uint64_t guildId = 0;
    std::uint64_t teamId = 0;
    std::int32_t clotheId = 0;
    std::int64_t wuxia_id = 0;
    std::int64_t lingshou_id = 0;
    std::int64_t xianwa_id = 0;
    std::int32_t halo_id = 0;

  private:
    // The stored name, else swimming, clothes or the default body.
    Text modelName(const Text& stored);
    std::string partnerTemplate() const;
    std::string partnerLine();
    std::string nameLine();

    std::int32_t _shenbing_id = 0;
    std::shared_ptr<RoleSysData> _weaponData;
};
