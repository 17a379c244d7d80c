#pragma once

#include <cstdint>
#include <functional>

class UserPlayer;

// How the hero and the robots ride through their map states: swimming takes the swim ride,
// flying, fighting or jumping takes the flying sword off a mount, fighting ends a seat. Each
// brings its own way of changing the mount.
class HeroStateRule {
  public:
    using SetMount = std::function<void(std::int32_t)>;

    // Only once the body has loaded, and only for a change unless forced.
    static void apply(UserPlayer& p, std::int32_t fight_state, std::int32_t map_jump_state,
                      std::int32_t map_force_state, std::int32_t map_swim_state, bool force,
                      const SetMount& SetMountId2Server);
    // The force state follows the flight; a flight applies the player's states again.
    static void setFlyMountState(UserPlayer& p, bool value);
};
