#pragma once

#include <memory>
#include <string_view>

#include "engine/render/Material.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "resources/LoadParam.h"

// Puts sprites of the shared UI atlases, or of a borrowed result, onto UI images, and greys
// images and texts out with one shared grey material. Main thread only.
class SpriteManager {
  public:
    static constexpr std::string_view kGrayMaterial = "material/transparent_gray";

    static inline std::shared_ptr<engine::Material> m_grayMaterial;

    static void SetSprite(engine::Image* image, const std::shared_ptr<LoadParam>& lp,
                          std::string_view assetname, bool isNative = false);
    static void SetMainSprite(engine::Image* image, std::string_view assetname,
                              bool isNative = false);
    static void SetCommonSprite(engine::Image* image, std::string_view assetname);
    static void SetIconSprite(engine::Image* image, std::string_view assetname);
    static void SetEmojSprite(engine::Image* image, std::string_view assetname);
    // Keeps the image's sprite while the atlas "gamelogin" is absent.
    static void SetGameLoginSprite(engine::Image* image, std::string_view assetname);

    // The material of the built-in grey shader; null while the engine has none.
    static std::shared_ptr<engine::Material> GetGrayMaterial();
    static void SetGray(engine::GameObject* go, bool gray);
    static void SetTextGray(engine::GameObject* go, bool gray);
    // SetGray over the object and its whole tree, depth first.
    static void SetDeepGray(engine::GameObject* go, bool isGray);

    // Forgets the grey material (tests).
    static void reset() { m_grayMaterial.reset(); }

    // The sprite of that name among the bundle's atlases; none without a bundle or such sprite.
    static std::optional<engine::Sprite> find(const std::shared_ptr<engine::Bundle>& bundle,
                                              std::string_view name);

  private:
    static void show(engine::Image* image, const std::shared_ptr<engine::Bundle>& atlas,
                     std::string_view assetname, bool isNative);
};
