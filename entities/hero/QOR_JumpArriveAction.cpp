/*
 * Passes a stored landing point and follow-up action to JumpOver of whichever actor type runs it.
 */
#include "entities/hero/QOR_JumpArriveAction.h"

#include <utility>

#include "data/CommonConfig.h"
#include "entities/RolePlayer.h"
#include "entities/hero/ClientPlayer.h"

QOR_JumpArriveAction::QOR_JumpArriveAction(float x, float y, std::int32_t jumpIndex,
                                           ArriveAction nextAction, bool sendToServer)
    : index(jumpIndex),
      jumpAcc(CommonConfig::getMapJumpAcc()),
      jumpSpeed(CommonConfig::getMapJumpSpeed()),
      posX(x),
      posY(y),
      toServer(sendToServer) {
    // next is inherited, so it is set here and not in the initializer list, which takes only this
    // class's own members.
    next = std::move(nextAction);
}

void QOR_JumpArriveAction::exce(RolePlayer& actor) {
    actor.JumpOver(posX, posY, next);
}

void QOR_JumpArriveAction::exce(ClientPlayer& actor) {
    actor.JumpOver(posX, posY, next);
}
