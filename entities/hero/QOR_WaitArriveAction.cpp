#include "entities/hero/QOR_WaitArriveAction.h"

#include <utility>

QOR_WaitArriveAction::QOR_WaitArriveAction(ArriveAction nextAction) {
    next = std::move(nextAction);
}

void QOR_WaitArriveAction::exce(RolePlayer& actor) {
    QOR_ArriveActionVo::exce(actor);
    // Held: running next may replace the hero's chain, and with it this action.
    if (const ArriveAction following = next) following->exce(actor);
}
