#pragma once

#include <vector>

#include "engine/scene/Component.h"

namespace engine {

class Toggle;

// At most one of its toggles is on; with allowSwitchOff false, the one on cannot be clicked off.
class ToggleGroup : public Component {
  public:
    bool allowSwitchOff() const { return allowSwitchOff_; }
    void setAllowSwitchOff(bool allow) { allowSwitchOff_ = allow; }

    void registerToggle(Toggle* toggle);
    void unregisterToggle(Toggle* toggle);
    // Turns every other toggle of the group off.
    void notifyToggleOn(Toggle* toggle);
    bool anyTogglesOn() const;
    std::vector<Toggle*> activeToggles() const;
    void setAllTogglesOff();

  private:
    std::vector<Toggle*> toggles_;
    bool allowSwitchOff_ = false;
};

}  // namespace engine
