#pragma once

#include "entities/core/QOR_ActionControl.h"
#include "entities/core/ThingPlayer.h"

// A living entity: monsters, followers, players and the other actors that walk and fight.
class AnimalPlayer : public ThingPlayer {
  public:
    QOR_ActionControl actionControl{*this};
};
