#pragma once

#include <map>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class Slider;
class Text;
}  // namespace engine

// The loading screen's bar: a slider "progress" and a caption "status".
class LoadProgressBar : public engine::Component {
  public:
    void setText(const std::string& value);
    void setValue(int value);
    void setLocation(float x, float y);
    int value() const { return _value; }

    int _max = 595;

  protected:
    void Awake() override;

  private:
    int _value = 0;
    engine::Ref<engine::Slider> fg;
    engine::Ref<engine::Text> label;
    // A caption set before the label was found, shown once it is.
    std::map<std::string, std::string> obj;
};
