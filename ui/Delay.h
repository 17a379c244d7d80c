#pragma once

#include "engine/scene/Component.h"

// Makes its object appear delayTime seconds after it is shown.
class Delay : public engine::Component {
  public:
    Delay();
    // Shows the object; the enabling that causes is not delayed again.
    void DelayFunc();

    float delayTime = 1;
    bool hasDelay = false;

  protected:
    void OnEnable() override;
};
