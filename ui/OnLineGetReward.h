#pragma once

#include <cstdint>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class ScrollRect;
}

// The online-reward reel: rolls the vertical scroll list on its object for 2.2 s of game time,
// one step per frame, then hides itself.
class OnLineGetReward : public engine::Component {
  public:
    engine::Ref<engine::ScrollRect> rtscroll;
    float time = 2.2f;
    // Entries on the reel (scripts).
    std::int32_t lenght = 0;

  protected:
    void Awake() override;

  private:
    void Update() override;
};
