#pragma once

#include <any>
#include <memory>
#include <optional>
#include <string>

#include "engine/assets/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

class LoadParam;
class LoadRequest;

namespace engine {
class Image;
class SpriteRenderer;
}  // namespace engine

// Shows one sprite of a sprite-atlas bundle on the object's UI image or, without one, its
// sprite renderer; gives the atlas back when the path changes or the component goes.
class SimpleSprite : public engine::Component {
  public:
    static constexpr const char* kOwner = "SimpleSprite";

    const std::string& abPath() const { return _abPath; }
    void setAbPath(const std::string& path);
    const std::string& spriteName() const { return _spriteName; }
    void setSpriteName(const std::string& name);
    bool isNative() const { return _isNative; }
    void setIsNative(bool value);

    void SetSprite(std::optional<engine::Sprite> sprite);
    void Release();

  protected:
    void Awake() override;
    void OnDestroy() override { Release(); }

  private:
    void onArrival(LoadRequest& request, const std::any& customParam);
    void onFailure(LoadRequest&) {}
    void showNamed();
    bool hasTarget() const { return m_img || m_spriterenderer; }

    std::string _abPath;
    std::string _spriteName;
    engine::Ref<engine::Image> m_img;
    engine::Ref<engine::SpriteRenderer> m_spriterenderer;
    std::shared_ptr<LoadParam> loadParam;
    bool _isNative = true;
};
