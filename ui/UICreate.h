#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <optional>

#include "engine/assets/Sprite.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "resources/QOR_PoolManager.h"
#include "ui/UIEventListener.h"

class NumberSprite;
class SimpleBg;
namespace engine {
class Bundle;
class Image;
class SpriteRenderer;
class Text;
class TextMesh;
}  // namespace engine

// Makes the small objects that native code puts into the scene or the UI without a template:
// containers, labels, sprites from the shared atlases, pictures, and pieces taken from and
// given back to the typed component pools. A missing parent leaves the object at the scene
// root. Main thread only.
class UICreate {
  public:
    using Atlas = std::shared_ptr<engine::Bundle>;

    // How destroyByType hides a pooled piece.
    static constexpr int kHideInactive = 0;
    static constexpr int kHideFarUnparented = 1;
    static constexpr int kHideFar = 2;

    // Child of p on p's layer, at (x, y, z) with identity rotation and unit scale.
    static engine::GameObject* createSceneObject(engine::GameObject* p, float x = 0, float y = 0,
                                                 float z = 0);
    template <typename T>
    static T* create(engine::GameObject* p, float x, float y, float z) {
        return createSceneObject(p, x, y, z)->addComponent<T>();
    }

    // w, h and fontSize are not applied.
    static engine::Text* createLabel(engine::GameObject* p, const std::string& lab, float x,
                                     float y, float w, float h, int fontSize);
    // World-space text at scale 0.1; w and h are not applied.
    static engine::TextMesh* createSceneLabel(engine::GameObject* p, const std::string& lab,
                                              float x, float y, float w, float h, int fontSize);
    // A row from the pool "default", or a new one; the caller places a pooled one.
    static NumberSprite* createNumberSprite(engine::GameObject* go, float x, float y);
    static engine::Text* createPoolLabel(engine::GameObject* go, const std::string& poolName);
    // Without an atlas a pooled sprite keeps the sprite it showed.
    static engine::SpriteRenderer* createPoolSprite(engine::GameObject* go,
                                                    const std::string& spriteName,
                                                    const Atlas& atlas,
                                                    const std::string& poolName);
    // Without an atlas the common, number and icon atlases are searched in that order.
    static engine::SpriteRenderer* createSceneSprite(engine::GameObject* p,
                                                     const std::string& spriteName, float x,
                                                     float y, const Atlas& atlas);
    static SimpleBg* createSimpleBg(engine::GameObject* p, const std::string& url, float x, float y,
                                    int w, int h, float z);
    // Sliced when the sprite has a border; the common then the number atlas are searched.
    static engine::Image* createUISprite(engine::GameObject* p, const std::string& spriteName,
                                         float x, float y, UIEventListener::VoidDelegate onClick,
                                         const Atlas& atlas);

    // Back to the type-T pool poolName and hidden by hideType; a refused piece's object is
    // destroyed instead. True when pooled.
    template <typename T>
    static bool destroyByType(T* p, int hideType, const std::string& poolName) {
        if (!p || !QOR_PoolManager::returnToPool<T>(p, poolName)) {
            if (p) engine::Object::destroy(p->gameObject());
            return false;
        }
        hide(*p->gameObject(), hideType);
        return true;
    }

  private:
    static void hide(engine::GameObject& go, int hideType);
    // The sprite from the given atlas, else from the first shared atlas holding it; logged when
    // none has it.
    static std::optional<engine::Sprite> findSprite(const std::string& spriteName,
                                                    const Atlas& atlas, bool withIcons);
    static void reparent(engine::GameObject& go, engine::GameObject* parent);
};
