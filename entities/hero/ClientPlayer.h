#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Vector2.h"
#include "entities/hero/QOR_ArriveActionVo.h"
#include "entities/player/UserPlayer.h"

// A client-side robot player as far as arrive actions move it: its walks across the map's
// areas, its map jumps and its pending action. It sends nothing to the server.
class ClientPlayer : public UserPlayer {
  public:
    void moveTo(engine::Vector2 target, ArriveAction actionVo);
    void doMove(engine::Vector2 t, ArriveAction actionVo);
    void JumpOver(float endX, float endY, ArriveAction actionVo);
    using UserPlayer::checkArriveTarget;
    bool checkArriveTarget(const std::vector<engine::Vector2>& arr, engine::Vector2 checkPoint,
                           std::int32_t index) override;
    void arriveTarget() override { onArriveTarget(); }
    void onArriveTarget();
    void clearAction() { _actionVo = nullptr; }
    void OnCompleteJumping() override;

    const ArriveAction& actionVo() const { return _actionVo; }

  private:
    ArriveAction _actionVo;
};
