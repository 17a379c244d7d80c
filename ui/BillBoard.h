#pragma once

#include "engine/scene/Component.h"

// Turns its object every frame so that its forward axis points at the main camera, or at a
// fixed world point.
class BillBoard : public engine::Component {
  public:
    void readFields(const engine::ComponentFields& fields) override;

    bool faceMain = false;
    float x = 0;
    float y = 0;
    float z = 0;

  protected:
    void Update() override;
};
