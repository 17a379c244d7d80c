/*
 * Sends the actor to a stored point through its own moveTo, handing over the follow-up action for
 * that walk.
 */
#include "entities/hero/QOR_MoveArriveAction.h"

#include <utility>

#include "entities/RolePlayer.h"
#include "entities/hero/ClientPlayer.h"

QOR_MoveArriveAction::QOR_MoveArriveAction(float x, float y, ArriveAction nextAction)
    : posX(x), posY(y) {
    next = std::move(nextAction);
}

void QOR_MoveArriveAction::exce(RolePlayer& actor) {
    actor.moveTo(engine::Vector2{posX, posY}, next);
}

void QOR_MoveArriveAction::exce(ClientPlayer& actor) {
    actor.moveTo(engine::Vector2{posX, posY}, next);
}
