#include "entities/PlayerCommand.h"

#include <cstdint>

#include "combat/HookControl.h"
#include "engine/core/Log.h"
#include "engine/facade/Notification.h"
#include "engine/time/Time.h"
#include "entities/RolePlayer.h"

namespace {

// A non-zero integer body asks to keep the hero's current action.
bool keepsAction(const std::any& body) {
    if (const auto* value = std::any_cast<std::int32_t>(&body)) return *value != 0;
    return false;
}

}  // namespace

void PlayerCommand::execute(const engine::Notification& notification) {
    if (notification.name() != "PLAYER_STOP") return;
    HookControl::Instance().Stop();
    RolePlayer* hero = RolePlayer::hero();
    if (!hero) return;
    const std::any& body = notification.body();
    // The sender's fault: the hero stops, its action and the move lock stay as they were.
    if (body.has_value() && !std::any_cast<std::int32_t>(&body)) {
        engine::Log::error("PLAYER_STOP: the body is not an integer");
        return;
    }
    if (!keepsAction(body)) hero->pendingWalk.reset();
    hero->stopTime = engine::Time::realtimeSinceStartup();
}
