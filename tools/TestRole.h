#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

// The first one made survives scene loads and is the instance; later ones stay inert.
class TestRole : public engine::Component {
  public:
    static TestRole* Instance() { return mInstance.get(); }
    static void reset() { mInstance = nullptr; }

  protected:
    void Awake() override;

  private:
    static inline engine::Ref<TestRole> mInstance;
};
