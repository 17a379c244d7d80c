#include "entities/hero/ClientPlayer.h"

#include <utility>

#include "core/GlobalVar.h"
#include "entities/hero/AreaRoute.h"
#include "world/MapUtil.h"

namespace {

constexpr float kArrivedDistance = 0.01f;
constexpr std::int32_t kFirstJumpStep = 4;

}  // namespace

void ClientPlayer::moveTo(engine::Vector2 target, ArriveAction actionVo) {
    if (GlobalVar::lockMove() || !MapUtil::getCellByPos(target)) return;
    if (std::optional<AreaRoute::Leg> leg = AreaRoute::plan(currentPoint(), target, actionVo)) {
        doMove(leg->point, std::move(leg->action));
    } else {
        doMove(target, std::move(actionVo));
    }
}

void ClientPlayer::doMove(engine::Vector2 t, ArriveAction actionVo) {
    const engine::Vector2 from = currentPoint();
    if (engine::Vector2::distance(from, t) < kArrivedDistance) {
        _actionVo = std::move(actionVo);
        arriveTarget();
        return;
    }
    std::vector<engine::Vector2> path;
    if (!MapUtil::gotoPoint(from, t, path) || path.size() <= 1) return;
    _actionVo = std::move(actionVo);
    path.erase(path.begin());
    walking(std::move(path));
}

void ClientPlayer::JumpOver(float endX, float endY, ArriveAction actionVo) {
    _actionVo = std::move(actionVo);
    jumpOver(endX, endY, kFirstJumpStep);
}

bool ClientPlayer::checkArriveTarget(const std::vector<engine::Vector2>& arr,
                                     engine::Vector2 checkPoint, std::int32_t index) {
    return AreaRoute::inReach(_actionVo.get(), arr, checkPoint, index);
}

void ClientPlayer::onArriveTarget() {
    if (!_actionVo) return;
    const ArriveAction action = std::move(_actionVo);
    _actionVo = nullptr;
    action->exce(*this);
}

void ClientPlayer::OnCompleteJumping() {
    UserPlayer::OnCompleteJumping();
    arriveTarget();
}
