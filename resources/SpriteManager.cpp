/*
 * Looks up a sprite by name in the atlases of a bundle and puts it on a UI image, and swaps
 * materials to grey objects out. The named setters differ in the bundle they take from
 * MyUISettings and all end in show, which uses find. The grey functions share one material,
 * created on first use and kept in a static field.
 */
#include "resources/SpriteManager.h"

#include "data/MyUISettings.h"
#include "engine/assets/SpriteAtlas.h"
#include "engine/core/Log.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"

namespace {

// An image may still be pointed to while its destruction is under way, so both states are tested
// besides null.
bool usable(const engine::Image* image) {
    return image && !image->isDestroying() && !image->isDestroyed();
}

}  // namespace

std::optional<engine::Sprite> SpriteManager::find(const std::shared_ptr<engine::Bundle>& bundle,
                                                  std::string_view name) {
    if (!bundle || bundle->isUnloaded()) return std::nullopt;
    // Atlases are searched in entry order, so the first one holding the name wins. The sprite is
    // returned as a copy and does not depend on the atlas pointer, which ends with each pass.
    for (const auto& entry : bundle->entries()) {
        if (entry.kind != engine::AssetKind::SpriteAtlas) continue;
        auto atlas = bundle->load<engine::SpriteAtlas>(entry.name, engine::AssetKind::SpriteAtlas);
        if (const engine::Sprite* sprite = atlas ? atlas->find(name) : nullptr) return *sprite;
    }
    return std::nullopt;
}

void SpriteManager::show(engine::Image* image, const std::shared_ptr<engine::Bundle>& atlas,
                         std::string_view assetname, bool isNative) {
    if (!usable(image)) return;
    // A name that is not found clears the image's sprite instead of keeping the old one; the
    // native size is then left alone.
    image->setSprite(find(atlas, assetname));
    if (isNative && image->sprite()) image->setNativeSize();
}

void SpriteManager::SetSprite(engine::Image* image, const std::shared_ptr<LoadParam>& lp,
                              std::string_view assetname, bool isNative) {
    // show makes the same test silently; here it comes first so that a dead image is logged.
    if (!usable(image)) {
        engine::Log::error("sprite image 对象已无效");
        return;
    }
    if (!lp || !lp->assetbundle) {
        engine::Log::error("sprite LoadParam 对象已无效");
        return;
    }
    show(image, lp->assetbundle, assetname, isNative);
}

void SpriteManager::SetMainSprite(engine::Image* image, std::string_view assetname, bool isNative) {
    show(image, MyUISettings::mainview(), assetname, isNative);
}

void SpriteManager::SetCommonSprite(engine::Image* image, std::string_view assetname) {
    show(image, MyUISettings::newcommon(), assetname, false);
}

void SpriteManager::SetIconSprite(engine::Image* image, std::string_view assetname) {
    show(image, MyUISettings::newicon(), assetname, false);
}

void SpriteManager::SetEmojSprite(engine::Image* image, std::string_view assetname) {
    show(image, MyUISettings::newemoj(), assetname, false);
}

void SpriteManager::SetGameLoginSprite(engine::Image* image, std::string_view assetname) {
    auto atlas = MyUISettings::gamelogin();
    if (atlas) show(image, atlas, assetname, false);
}

std::shared_ptr<engine::Material> SpriteManager::GetGrayMaterial() {
    // A failed creation leaves the field null, so the next call tries again.
    if (!m_grayMaterial) m_grayMaterial = engine::Material::fromShader(kGrayMaterial);
    return m_grayMaterial;
}

void SpriteManager::SetGray(engine::GameObject* go, bool gray) {
    if (!go) return;
    engine::Graphic* graphic = go->getComponent<engine::Image>();
    // A RawImage is considered only when the object has no Image. Ungreying passes a null
    // material, which also happens when the grey one could not be created.
    if (!graphic) graphic = go->getComponent<engine::RawImage>();
    if (graphic) graphic->setMaterial(gray ? GetGrayMaterial() : nullptr);
}

void SpriteManager::SetTextGray(engine::GameObject* go, bool gray) {
    if (!go) return;
    if (auto* text = go->getComponent<engine::Text>())
        text->setMaterial(gray ? GetGrayMaterial() : nullptr);
}

// Text components are not touched here; they need SetTextGray.
void SpriteManager::SetDeepGray(engine::GameObject* go, bool isGray) {
    if (!go) return;
    SetGray(go, isGray);
    auto* transform = go->transform();
    for (std::size_t i = 0; i < transform->childCount(); ++i) {
        if (auto* child = transform->child(i)) SetDeepGray(child->gameObject(), isGray);
    }
}
