#include "entities/living/AnimalPlayer.h"

#include <utility>

#include "entities/records/AnData.h"

std::shared_ptr<AnData> AnimalPlayer::anData() const {
    return std::dynamic_pointer_cast<AnData>(data());
}

void AnimalPlayer::walking(std::vector<engine::Vector2> path) {
    walkPath = std::move(path);
    stoppedByServer = false;
}

void AnimalPlayer::stopMove(bool /*isNow*/, bool remote) {
    walkPath.clear();
    stoppedByServer = remote;
}

void AnimalPlayer::resetCamp(std::int32_t camp) {
    if (data()) data()->camp_id(camp);
}

void AnimalPlayer::showSkillText(std::optional<std::string> wa, std::optional<std::string> wn,
                                 std::int64_t /*attacker*/) {
    skillBanner = wn ? std::move(wn) : std::move(wa);
}
