#pragma once

#include <cstdint>
#include <string>

class UIAniImag;

// The facade through which the script panels drive the world, entities and UI.
class UIInterface {
  public:
    static UIInterface& instance();

    // Hides the head HP bar and title of the fighting entity with that role identifier.
    void AnimalShowState(std::int64_t roleId);
    // Fills an animated image with the frames of emoji record `def` from the emoji atlas.
    void SetEmoj(UIAniImag* image, const std::string& def);
};
