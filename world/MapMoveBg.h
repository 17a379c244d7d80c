#pragma once

#include <cstdint>
#include <memory>

#include "engine/scene/Component.h"

namespace engine {
class Material;
}

// Cross-fades a slice's moving background pictures: each picture stays `duration` seconds of
// real time, and each change fades over `lerpTime` seconds.
class MapMoveBg : public engine::Component {
  public:
    // Sets the fade inputs of the slice's material for the picture at `index`.
    void ChangeBg(std::int32_t index, float d);

    float duration = 0;
    float lerpTime = 0;
    std::int32_t bgCount = 0;
    std::int32_t _curIndex = -1;
    float changTimeTmp = 0;

  protected:
    void Start() override;

  private:
    void Update() override;
    engine::Material* material();

    std::shared_ptr<engine::Material> _material;
};
