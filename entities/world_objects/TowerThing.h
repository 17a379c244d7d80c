#pragma once

#include "entities/living/AnimalPlayer.h"

// A living entity whose name label is always shown, whatever its kind and nickname.
class TowerThing : public AnimalPlayer {
  public:
    // The label cannot be hidden this way.
    void settitletext(bool) override {}
    void initName() override;
};
