#pragma once

#include "entities/core/ThingPlayer.h"

// A living entity: monsters, followers, players and the other actors that walk and fight.
class AnimalPlayer : public ThingPlayer {};
