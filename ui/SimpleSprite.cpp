/*
 * Loads the bundle named by setAbPath and shows the sprite called _spriteName from it on the image
 * or sprite renderer that Awake found. Path and name may come in either order: whichever is ready
 * last leads to showNamed, through onArrival or setSpriteName. Release gives the bundle back or
 * cancels its pending load, and empties the target.
 */
#include "ui/SimpleSprite.h"

#include "engine/assets/Bundle.h"
#include "engine/assets/SpriteAtlas.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "resources/LoadManager.h"

namespace {

const engine::ComponentRegistration<SimpleSprite> registration(engine::ComponentModule::MainGame,
                                                               "SimpleSprite");

std::optional<engine::Sprite> spriteOf(const std::shared_ptr<LoadParam>& lp,
                                       const std::string& name) {
    if (!lp || !lp->assetbundle || lp->assetbundle->isUnloaded()) return std::nullopt;
    for (const auto& entry : lp->assetbundle->entries()) {
        if (entry.kind != engine::AssetKind::SpriteAtlas) continue;
        auto atlas =
            lp->assetbundle->load<engine::SpriteAtlas>(entry.name, engine::AssetKind::SpriteAtlas);
        // The first atlas holding the name wins; without a match the result is empty, and
        // SetSprite then clears the picture.
        if (const engine::Sprite* sprite = atlas ? atlas->find(name) : nullptr) return *sprite;
    }
    return std::nullopt;
}

}  // namespace

void SimpleSprite::Awake() {
    m_img = getComponent<engine::Image>();
    if (!m_img) m_spriterenderer = getComponent<engine::SpriteRenderer>();
    if (!hasTarget()) engine::Log::error("请挂上Image或SpriteRenderer");
}

void SimpleSprite::setAbPath(const std::string& path) {
    // Before Awake there is no target, so the path is dropped, not stored, and has to be set again
    // later.
    if (!hasTarget() || path == _abPath) return;
    // _spriteName outlives Release, so the new bundle shows the same name on arrival.
    Release();
    _abPath = path;
    LoadManager::getInstance().LoadModuleResource(
        path, LoadRequest::DownCompleteDelegate::bind(this, &SimpleSprite::onArrival), {},
        LoadRequest::ErrorDelegate::bind(this, &SimpleSprite::onFailure), {}, 2, 5);
}

void SimpleSprite::setSpriteName(const std::string& name) {
    _spriteName = name;
    if (loadParam) showNamed();
}

void SimpleSprite::setIsNative(bool value) {
    _isNative = value;
    if (auto* image = m_img.get(); value && image) image->setNativeSize();
}

void SimpleSprite::onArrival(LoadRequest& request, const std::any&) {
    if (isDestroying()) return;
    loadParam = LoadManager::getInstance().getResource(request, kOwner);
    if (!_spriteName.empty()) showNamed();
}

void SimpleSprite::showNamed() {
    SetSprite(spriteOf(loadParam, _spriteName));
}

void SimpleSprite::SetSprite(std::optional<engine::Sprite> sprite) {
    if (auto* image = m_img.get()) {
        image->setSprite(std::move(sprite));
        // The native size depends on the sprite, so it is set again after the sprite changes.
        if (_isNative) image->setNativeSize();
        return;
    }
    if (auto* renderer = m_spriterenderer.get()) renderer->setSprite(std::move(sprite));
}

void SimpleSprite::Release() {
    auto& loader = LoadManager::getInstance();
    // loadParam is set only by onArrival, so while it is null a non-empty path means the load may
    // still be under way.
    if (loadParam) {
        loader.returnResource(loadParam, kOwner);
        loadParam.reset();
    } else if (!_abPath.empty()) {
        loader.removeLoad(_abPath,
                          LoadRequest::DownCompleteDelegate::bind(this, &SimpleSprite::onArrival));
    }
    SetSprite(std::nullopt);
    _abPath.clear();
}
