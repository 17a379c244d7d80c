/*
 * Shows one tile of the map on a quad and replaces its material inputs as pictures become
 * available. buildMapSlice comes first because it creates the quad and material; the sky, moving
 * and transparent variants then change the shader or inputs of that material. The first
 * setActive(true) requests the tile's own picture, and onImgLoaded puts it in place of the mini
 * map part. Later steps look the material up again, since the quad may be gone by then. clearRes
 * gives back the picture and its request, while dispose also destroys the quad.
 */
#include "world/QOR_MapItem.h"

#include <map>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitive.h"
#include "engine/render/Shader.h"
#include "engine/scene/GameObject.h"
#include "resources/LoadManager.h"
#include "resources/UrlManager.h"
#include "world/MapMoveBg.h"
#include "world/MapUtil.h"
#include "world/QOR_MapConfig.h"

namespace {

constexpr const char* kOwner = "Map";
constexpr const char* kMainOffset = "main_Offset";
constexpr const char* kSkyInput = "_ConTex";
constexpr std::int32_t kPicturePriority = 2;
// Slice pictures stay cached a little while after use, staggered so they do not all go at once.
constexpr int kKeepMin = 2;
constexpr int kKeepEnd = 10;

engine::Color asColor(engine::Vector4 v) {
    return {v.x, v.y, v.z, v.w};
}

}  // namespace

const QOR_MapItem::TexturePtr& QOR_MapItem::m_nullTexture() {
    static const TexturePtr blank = engine::Texture::blank();
    return blank;
}

std::shared_ptr<const engine::Shader> QOR_MapItem::look(std::string_view program) {
    // The transparent comparator lets find take a string_view without building a string.
    static std::map<std::string, std::shared_ptr<const engine::Shader>, std::less<>> looks;
    auto found = looks.find(program);
    if (found == looks.end()) {
        auto shader = std::make_shared<engine::Shader>(
            std::string(program), std::map<std::string, std::string>{{"RenderType", "Opaque"}});
        found = looks.emplace(std::string(program), std::move(shader)).first;
    }
    // The engine's list may have been reset since; the slices' looks are always known to it.
    engine::Shader::add(found->second);
    return found->second;
}

// Releases only the picture and its request; destroying the quad is left to dispose().
QOR_MapItem::~QOR_MapItem() {
    clearRes();
}

engine::GameObject* QOR_MapItem::getQuad() {
    engine::GameObject* quad = engine::Primitive::create(engine::PrimitiveType::Quad);
    if (auto* parent = _parent.get()) quad->transform()->setParent(parent->transform(), false);
    // Lays the upright quad flat in the x-z plane, so its local y scale becomes the slice's extent
    // along z.
    quad->transform()->setLocalEulerAngles({-90, 0, 0});
    quad->transform()->setLocalScale(
        {QOR_MapConfig::sliceWidth, QOR_MapConfig::sliceHeight, QOR_MapConfig::sliceWidth});
    quad->setLayer(kQuadLayer);
    quad->setActive(false);
    if (auto* collider = quad->getComponent<engine::Collider>()) collider->setEnabled(false);
    return quad;
}

// Borrowed from the renderer and null once the quad is gone, so fetch it for each use and don't
// store it.
engine::Material* QOR_MapItem::material() const {
    engine::GameObject* quad = _go.get();
    auto* renderer = quad ? quad->getComponent<engine::MeshRenderer>() : nullptr;
    return renderer ? renderer->sharedMaterial().get() : nullptr;
}

void QOR_MapItem::setLook(std::string_view program) {
    if (engine::Material* m = material()) m->setShader(look(program));
}

void QOR_MapItem::setMiniMapInput() {
    engine::Material* m = material();
    if (!m) return;
    m->setMainTexture(_miniMap);
    m->setMainTextureOffset({main_Offset.x, main_Offset.y});
    m->setMainTextureScale({main_Offset.z, main_Offset.w});
}

void QOR_MapItem::buildMapSlice(std::int32_t mapId, std::int32_t x, std::int32_t y,
                                TexturePtr minimap, engine::GameObject* parent, float ratex,
                                float ratey) {
    // Lets the next show request a picture again when the item is rebuilt for another slice.
    loadState = 0;
    _mapId = mapId;
    _x = x;
    _y = y;
    _miniMap = std::move(minimap);
    _parent = engine::Ref<engine::GameObject>(parent);
    engine::GameObject* quad = getQuad();
    _go = engine::Ref<engine::GameObject>(quad);
    quad->setName("s" + std::to_string(mapId) + "_" + std::to_string(y) + "_" + std::to_string(x));

    auto* renderer = quad->getComponent<engine::MeshRenderer>();
    // Each slice gets its own material, as textures and offsets differ per slice; only the shader
    // is shared.
    renderer->setSharedMaterial(std::make_shared<engine::Material>(look(kPlainLook)));
    renderer->setCastShadows(false);
    renderer->setReceiveShadows(false);
    if (_miniMap) _miniMap->setWrapMode(engine::TextureWrapMode::Clamp);
    // Rows count down from the top while the texture's v runs up, hence the flip. With both rates
    // 0.25, column 1 of row 0 gets offset (0.25, 0.75), the top band, and row 3 gets v offset 0.
    main_Offset = {x * ratex, 1 - (y + 1) * ratey, ratex, ratey};
    setMiniMapInput();
    renderer->sharedMaterial()->setColor(kMainOffset, asColor(main_Offset));
    // A quad is centred on its position, hence the half: at slice width 4, column 2 is centred on
    // 10 and covers 8 to 12.
    quad->transform()->setLocalPosition(
        {(x + 0.5f) * QOR_MapConfig::sliceWidth, 0, (y + 0.5f) * QOR_MapConfig::sliceHeight});
}

// Belongs before the first show: it makes the mini map the main texture again, and a picture
// already loaded is not requested a second time.
void QOR_MapItem::buildSkySlice(TexturePtr skyMap, float ssx, float ssy) {
    _skyMap = std::move(skyMap);
    skyScaleX = ssx;
    skyScaleY = ssy;
    setLook(kSkyLook);
    setMiniMapInput();
    engine::Material* m = material();
    if (!m) return;
    m->setTexture(kSkyInput, _skyMap);
    m->setTextureOffset(kSkyInput, {0, 0});
    m->setTextureScale(kSkyInput, {ssx, ssy});
}

void QOR_MapItem::buildMovingBgSlice(const std::vector<TexturePtr>& moveMaps, float sx, float sy,
                                     float speedx, float speedy, float lerpTime,
                                     float changeduration) {
    if (moveMaps.empty() || moveMaps.size() > 3) {
        engine::Log::error("移动背景图数量大于3或等于0");
        return;
    }
    engine::Material* m = material();
    if (!m) return;
    setLook(kMovingLook);
    setMiniMapInput();
    for (std::size_t i = 0; i < moveMaps.size(); ++i) {
        const std::string input = "_Bg" + std::to_string(i + 1);
        m->setTexture(input, moveMaps[i]);
        // The same flip as for the mini map: at sx = sy = 0.5, column 1 of row 0 starts at (0.5,
        // 0.5).
        m->setTextureOffset(input, {_x * sx, 1 - (_y + 1) * sy});
        m->setTextureScale(input, {sx, sy});
    }
    m->setFloat("_SpeedX", speedx);
    m->setFloat("_SpeedY", speedy);
    // Needs no null check, because material() found its renderer through this same quad.
    engine::GameObject* quad = _go.get();
    auto* fade = quad->getComponent<MapMoveBg>();
    // Reused when present, so building again changes the running fade and does not stack a second
    // one.
    if (!fade) fade = quad->addComponent<MapMoveBg>();
    fade->duration = changeduration;
    fade->lerpTime = lerpTime;
    fade->bgCount = static_cast<std::int32_t>(moveMaps.size());
}

void QOR_MapItem::setTransparentSlice() {
    setLook(kBlendLook);
}

void QOR_MapItem::setActive(bool value) {
    if (value && loadState == 0) {
        loadState = 1;
        // Drops what an earlier build of this item still holds before resPath is overwritten.
        clearRes();
        const auto& map = MapUtil::mapData;
        if (map && map->isDelImg(_x, _y)) {
            // No picture is requested for this slice, so the mini map stays and later shows skip
            // the load.
            loadState = 2;
        } else {
            const std::string id = std::to_string(_mapId);
            // The file name puts the row before the column: map 12, column 3, row 5 is
            // "s12_5_3.webp".
            resPath = UrlManager::GetMapPath(
                "s" + id, "s" + id + "_" + std::to_string(_y) + "_" + std::to_string(_x) + ".webp");
            LoadManager::getInstance().LoadMap(
                resPath, loadedCallback(), {},
                LoadRequest::ErrorDelegate::bind(this, &QOR_MapItem::onError), {}, kPicturePriority,
                static_cast<float>(engine::Random::range(kKeepMin, kKeepEnd)));
        }
    }
    // Hiding leaves a running load alone, so the picture may arrive while the quad is inactive.
    if (engine::GameObject* quad = _go.get()) quad->setActive(value);
}

void QOR_MapItem::updatePlayerOffset(float fx, float fy) {
    if (!_skyMap) return;
    engine::Material* m = material();
    if (!m) return;
    // Only the sky input moves with the player; the mini map or picture stays fixed to the slice.
    m->setTextureOffset(kSkyInput, {fx, 1 - fy});
    m->setTextureScale(kSkyInput, {skyScaleX, skyScaleY});
}

void QOR_MapItem::onImgLoaded(LoadRequest& lr, const std::any&) {
    itemRes = LoadManager::getInstance().getResource(lr, kOwner);
    TexturePtr texture = itemRes ? itemRes->texture2d : nullptr;
    if (!texture || texture->width() < kMinPictureSide || texture->height() < kMinPictureSide) {
        texture = m_nullTexture();
    }
    loadState = 2;
    engine::Material* m = material();
    // The quad can vanish while its picture loads; the resource just taken is then given back at
    // once.
    if (!m) {
        engine::Log::error("地图已销毁:" + lr.url());
        clearRes();
        return;
    }
    texture->setWrapMode(engine::TextureWrapMode::Clamp);
    m->setMainTexture(texture);
    // The mini map needed a cut-out, but this picture covers exactly one slice, so offset, scale
    // and the matching colour input all return to the full texture.
    m->setMainTextureOffset(mainOffset);
    m->setMainTextureScale(mainScale);
    m->setColor(kMainOffset, mainColor);
}

void QOR_MapItem::clearRes() {
    if (itemRes) {
        LoadManager::getInstance().returnResource(itemRes, kOwner);
        itemRes.reset();
    }
    if (!resPath.empty()) {
        // The callback is bound to this object's raw address, so the request must be withdrawn
        // before the object goes away. It names the same object and method as in setActive.
        LoadManager::getInstance().removeLoad(resPath, loadedCallback());
        resPath.clear();
    }
}

// A second call finds the handles already empty and does nothing more.
void QOR_MapItem::dispose() {
    clearRes();
    if (engine::GameObject* quad = _go.get()) engine::Object::destroy(quad);
    _go.reset();
    _skyMap.reset();
    _miniMap.reset();
}

bool QOR_MapItem::isInView(const engine::Rect& rect) const {
    // With both ends counted, an x of 2 and an xMax of 5 take in four columns, 2 to 5.
    return _x >= rect.x && _x <= rect.xMax() && _y >= rect.y && _y <= rect.yMax();
}
