/*
 * Keeps a collect point's camp and model in step: a new camp is mapped, handed to the base class,
 * written into the record as a model and then loaded. The reload comes last because it has to see
 * the changed record.
 */
#include "entities/world_objects/CollectItemThing.h"

#include "core/GlobalVar.h"
#include "core/MsgUtil.h"
#include "entities/records/ThingData.h"
#include "world/DupType.h"
#include "world/MapUtil.h"

CollectItemThing::~CollectItemThing() {
    CollectItemThing::dispose();
}

bool CollectItemThing::isCanCollect() const {
    // In this dungeon kind the snatching limit does not count.
    if (MapUtil::CheckDupType(GlobalVar::duplicateId, DupType::eAttackCity)) return true;
    return !GlobalVar::isMaxInSnatching;
}

std::int32_t CollectItemThing::guildWarCamp(std::int32_t camp) {
    if (!MapUtil::CheckDupType(GlobalVar::duplicateId, DupType::eGuildWar)) return camp;
    if (camp == 1) return kRedCamp;
    if (camp == 2) return kBlueCamp;
    return camp;
}

void CollectItemThing::applyCampModel(ThingData& record) {
    const std::int32_t camp = record.camp_id();
    if (camp != kRedCamp && camp != kBlueCamp) return;
    // Camp 98 takes cid "13" and camp 99 takes "12"; other camps have already returned with their
    // record untouched.
    record.cid(camp == kRedCamp ? "13" : "12");
    record.srcCid(std::nullopt);
    record.modelSrc(std::nullopt);
}

void CollectItemThing::resetCamp(std::int32_t value) {
    const std::int32_t camp = guildWarCamp(value);
    AnimalPlayer::resetCamp(camp);
    if (_data) applyCampModel(*_data);
    loadBody();
}

void CollectItemThing::dispose() {
    if (disposed()) return;
    // Sent before the base class disposes, while the record's id can still be read.
    if (_data)
        MsgUtil::dispatchToLua({engine::Value("DESTROY_COLLECT"), engine::Value(_data->CharId())});
    AnimalPlayer::dispose();
}
