/*
 * Compares four requested map states with those stored in the player and turns a difference into
 * at most one call of the caller's mount callback. Swim is checked first, then force, then fight
 * and jump, so a swim change decides the mount alone even if a fight starts in the same call. The
 * class keeps no state of its own.
 */
#include "entities/hero/HeroStateRule.h"

#include <memory>

#include "core/GlobalVar.h"
#include "entities/core/RideState.h"
#include "entities/player/UserPlayer.h"
#include "entities/records/ThingData.h"

void HeroStateRule::apply(UserPlayer& p, std::int32_t fight_state, std::int32_t map_jump_state,
                          std::int32_t map_force_state, std::int32_t map_swim_state, bool force,
                          const SetMount& SetMountId2Server) {
    if (p.loadState != 2 || !p.stateCanChange) return;
    if (!force && fight_state == p.curFightState && map_jump_state == p.curMapJumpState &&
        map_force_state == p.curMapForcetate && map_swim_state == p.curSwimState)
        return;
    if (const std::shared_ptr<ThingData>& record = p.data(); record && record->isDead()) {
        // Death dismounts but leaves the stored states as they were.
        SetMountId2Server(0);
        return;
    }
    auto store = [&] {
        p.curFightState = fight_state;
        p.curMapJumpState = map_jump_state;
        p.curMapForcetate = map_force_state;
        p.curSwimState = map_swim_state;
    };
    // A mounted hero takes its flying sword to fight, jump or fly; -1 keeps the mount.
    auto swordRule = [&] {
        // Stored before the callback runs, so the player already holds the new states if the
        // callback reads them.
        store();
        if (GlobalVar::swordId == 0) {
            SetMountId2Server(0);
        } else if (GlobalVar::swordId != -1) {
            SetMountId2Server(GlobalVar::swordId);
        }
    };
    if (map_swim_state != p.curSwimState) {
        store();
        SetMountId2Server(map_swim_state == 1 ? 1 : 0);
        return;
    }
    if (map_force_state != p.curMapForcetate) {
        if (map_force_state == 1) {
            swordRule();
        } else {
            // Landing changes no mount.
            store();
        }
        return;
    }
    // These compare with the old states, so they must precede any store.
    const bool entersFight = fight_state == 1 && p.curFightState != 1;
    const bool entersJump = map_jump_state == 1 && p.curMapJumpState != 1;
    const RideState ride = p.getRideState();
    if (entersFight && ride == RideState::Sit) {
        store();
        SetMountId2Server(0);
    } else if ((entersFight || entersJump) && ride == RideState::Mount) {
        swordRule();
    } else {
        store();
    }
}

void HeroStateRule::setFlyMountState(UserPlayer& p, bool value) {
    const std::shared_ptr<ThingData>& record = p.data();
    if (!record) return;
    record->map_force_state = value ? 1 : 0;
    // In state 2 the flag is recorded but the states are not applied again.
    if (record->state() == 2) return;
    if (value) p.UserPlayer::setState(false);
}
