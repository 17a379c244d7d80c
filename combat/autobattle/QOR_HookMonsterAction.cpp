/*
 * Runs the base arrival step, then starts the hook, first setting the monster target unless it is
 * 0.
 */
#include "combat/autobattle/QOR_HookMonsterAction.h"

#include <string>

#include "combat/HookControl.h"

void QOR_HookMonsterAction::exce(RolePlayer& actor) {
    QOR_ArriveActionVo::exce(actor);
    HookControl& hook = HookControl::Instance();
    if (targetId != 0) hook.setMonsterTarget(std::to_string(targetId));
    hook.Start(dailytask);
}
