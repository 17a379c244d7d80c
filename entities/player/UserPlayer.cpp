#include "entities/player/UserPlayer.h"

#include "entities/records/MorvathData.h"
#include "entities/records/QOR_WingData.h"
#include "entities/records/UsData.h"

std::shared_ptr<UsData> UserPlayer::usData() const {
    return std::dynamic_pointer_cast<UsData>(data());
}

void UserPlayer::UpdateDisplay(S2CUpdateDescCmd cmd, std::uint32_t displayId) {
    const std::shared_ptr<UsData> record = usData();
    if (!record) return;
    const auto id = static_cast<std::int32_t>(displayId);
    switch (cmd) {
        case S2CUpdateDescCmd::Mount:
            record->mountsData = id;
            break;
        case S2CUpdateDescCmd::Wing:
            record->wingData = std::make_shared<QOR_WingData>(id, S2CUpdateDescCmd::Wing);
            break;
        case S2CUpdateDescCmd::Weapon:
            record->shenbing_id(id);
            break;
        case S2CUpdateDescCmd::Morvath:
            record->morvathData = std::make_shared<MorvathData>(id);
            break;
        case S2CUpdateDescCmd::Halo:
            record->halo_id = id;
            break;
        default:
            return;
    }
    loadBody();
}

void UserPlayer::UpdateGoodEvilNum(std::uint32_t count) {
    if (const std::shared_ptr<UsData> record = usData()) record->pk_num = count;
    refreshName();
}

void UserPlayer::setTitle(std::int32_t titleId) {
    if (data()) data()->titleId = titleId;
    refreshName();
}

void UserPlayer::setGuildName(const std::string& name) {
    if (data()) data()->guildName = name;
    refreshName();
}

void UserPlayer::setSpouseName(const std::string& name) {
    if (data()) data()->spouseName = name;
    refreshName();
}

void UserPlayer::setXianWuStageIcon(std::int32_t stage) {
    if (data()) data()->xianwuStage = stage;
    refreshName();
}
