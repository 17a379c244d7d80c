#pragma once

#include <functional>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine

// The tutorial guide's hook on a highlighted element: tells the scripts when it is shown,
// hidden or destroyed and whether each new tap lands on it or elsewhere.
class GuideTrigger : public engine::Component {
  public:
    using Callback = std::function<void(engine::GameObject* object)>;

    Callback disableCallBack;
    Callback enableCallBack;
    Callback destroyCallBack;
    Callback clickOtherCallBack;
    Callback clickSelfCallBack;
    engine::Ref<engine::RectTransform> rt;

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void LateUpdate() override;
    void call(const Callback& callback) {
        if (callback) callback(gameObject());
    }
};
