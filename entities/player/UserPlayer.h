#pragma once

#include "entities/living/AnimalPlayer.h"

// A player character.
class UserPlayer : public AnimalPlayer {
  public:
    // Re-applies the states the record and the map cell give the player.
    virtual void setState(bool) {}
};
