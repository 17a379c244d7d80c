#include "entities/RolePlayer.h"

#include <utility>

namespace {

std::unique_ptr<RolePlayer>& heroSlot() {
    static std::unique_ptr<RolePlayer> slot;
    return slot;
}

}  // namespace

RolePlayer* RolePlayer::hero() {
    return heroSlot().get();
}

void RolePlayer::setHero(std::unique_ptr<RolePlayer> player) {
    heroSlot() = std::move(player);
}

void RolePlayer::moveTo(engine::Vector2 target, Action actionVo) {
    pendingWalk = Walk{target, 0, std::move(actionVo)};
}

void RolePlayer::moveTo(std::int64_t targetId, Action actionVo) {
    pendingWalk = Walk{{}, targetId, std::move(actionVo)};
}
