#pragma once

#include "engine/scene/Component.h"

namespace engine {

// Where the player hears from: 3D sources fade with their distance to the listener that was
// enabled last.
class AudioListener : public Component {
  public:
    AudioListener() = default;
    AudioListener(const AudioListener& other) : Component(other) {}

    // Null when no listener runs.
    static AudioListener* current();

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
