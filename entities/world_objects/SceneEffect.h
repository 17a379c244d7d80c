#pragma once

#include <any>

#include "entities/core/ThingPlayer.h"

// A decorative effect placed on the map; it loads its body at once and has no per-tick work.
class SceneEffect : public ThingPlayer {
  public:
    SceneEffect();

    void dispose() override;
    void loadBodyComplete(LoadRequest& request, const std::any& param) override;
    bool canBeSelected() const override { return false; }
};
