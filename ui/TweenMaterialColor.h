#pragma once

#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/motion/TweenComponent.h"

namespace engine {
class Material;
}

// Blends the main colour (and "_TintColor") of the object's materials, or of the renderers
// under it.
class TweenMaterialColor : public engine::TweenComponent {
  public:
    engine::Color from = engine::Color::white();
    engine::Color to = engine::Color::white();
    // The renderer's shared materials rather than its own instances.
    bool shadred = true;
    bool includeChild = false;

    void Cache();
    void AddMaterial(std::shared_ptr<engine::Material> mat);
    // Black while there is no material.
    engine::Color value();
    void value(engine::Color color);
    engine::Color color() { return value(); }
    void color(engine::Color c) { value(c); }
    void SetCurrentValueToStart() { value(from); }
    void SetCurrentValueToEnd() { value(to); }
    static TweenMaterialColor* Begin(engine::GameObject* go, float duration, engine::Color color);

    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }

  protected:
    void OnUpdate(float factor, bool isFinished) override;

  private:
    bool mCached = false;
    std::vector<std::shared_ptr<engine::Material>> mMats;
};
