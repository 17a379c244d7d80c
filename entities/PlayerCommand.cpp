/*
 * Carries out "PLAYER_STOP": it stops the automatic battle, then the hero's movement, then the
 * hero's action unless the body asks to keep it.
 */
#include "entities/PlayerCommand.h"

#include <cstdint>

#include "combat/HookControl.h"
#include "engine/core/Log.h"
#include "engine/facade/Notification.h"
#include "engine/time/Time.h"
#include "entities/RolePlayer.h"

void PlayerCommand::execute(const engine::Notification& notification) {
    if (notification.name() != "PLAYER_STOP") return;
    HookControl::Instance().Stop();
    RolePlayer* hero = HookControl::player();
    if (!hero) return;
    hero->stopMove(true, false);
    const std::any& body = notification.body();
    const auto* keep = std::any_cast<std::int32_t>(&body);
    // The sender's fault: the hero stops, its action and the move lock stay as they were.
    if (body.has_value() && !keep) {
        engine::Log::error("PLAYER_STOP: the body is not an integer");
        return;
    }
    // No body or a body of 0 clears the action, while a body of 1 keeps it; the stop time is
    // stamped in both cases.
    if (!keep || *keep == 0) hero->clearAction();
    hero->stopMoveTime = static_cast<float>(engine::Time::realtimeSinceStartup());
}
