/*
 * Holds the hero's default action, which derived actions can run first.
 */
#include "entities/hero/QOR_ArriveActionVo.h"

#include "combat/HookControl.h"

void QOR_ArriveActionVo::exce(RolePlayer&) {
    HookControl::Instance().stopWalk(true);
}
