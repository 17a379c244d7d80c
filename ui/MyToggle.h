#pragma once

#include <functional>
#include <string>

#include "engine/scene/Ref.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

// A toggle that shows its on or off look and reports each change to one callback.
class MyToggle : public engine::Toggle {
  public:
    using Callback = std::function<void(bool, MyToggle*)>;

    void AddListener(Callback callback);
    void SetText(const std::string& str);
    void OnValueChanged(bool b);
    void refresh();

    engine::Ref<engine::Text> offLabel;
    engine::Ref<engine::Text> onLabel;
    engine::Ref<engine::GameObject> unselect;
    engine::Ref<engine::GameObject> select;

  protected:
    void Awake() override;
    void Start() override { refresh(); }

  private:
    void hook();

    Callback _callBack;
    bool isAlreadyAddListener = false;
};
