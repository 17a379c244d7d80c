#pragma once

#include <memory>

#include "entities/living/Pet.h"

// The sword companion: it follows its master, and while the master fights it keeps near the
// hero's selected target instead.
class SwordsMan : public Pet {
  public:
    SwordsMan(float minRang, float maxRang) : Pet(minRang, maxRang) {}

    // Null while the master fights and nothing is selected: the companion stands where it is.
    std::shared_ptr<ThingPlayer> getFollowTarget() override;
};
