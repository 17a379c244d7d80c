#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Texture.h"
#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector4.h"
#include "engine/scene/Ref.h"
#include "resources/LoadRequest.h"

class LoadParam;

namespace engine {
class GameObject;
class Material;
class Shader;
}  // namespace engine

// One map slice: a flat quad on the ground showing its part of the mini map, optionally over
// the sky or moving background pictures, until its own picture has loaded. Main thread only.
class QOR_MapItem {
  public:
    using TexturePtr = std::shared_ptr<engine::Texture>;

    static constexpr std::string_view kPlainLook = "Custom/mapSingle";
    static constexpr std::string_view kSkyLook = "Custom/mapConbine";
    static constexpr std::string_view kMovingLook = "Custom/mapMovingBg";
    static constexpr std::string_view kBlendLook = "Custom/mapBlend";
    // Slice pictures smaller than this on either side show the blank texture.
    static constexpr int kMinPictureSide = 256;
    static constexpr int kQuadLayer = 2;

    static inline engine::Vector2 mainOffset{0, 0};
    static inline engine::Vector2 mainScale{1, 1};
    static inline engine::Color mainColor{0, 0, 1, 1};
    static const TexturePtr& m_nullTexture();
    // The slice look of that name, registered with the engine's shaders.
    static std::shared_ptr<const engine::Shader> look(std::string_view program);

    QOR_MapItem() = default;
    ~QOR_MapItem();
    QOR_MapItem(const QOR_MapItem&) = delete;
    QOR_MapItem& operator=(const QOR_MapItem&) = delete;

    void buildMapSlice(std::int32_t mapId, std::int32_t x, std::int32_t y, TexturePtr minimap,
                       engine::GameObject* parent, float ratex, float ratey);
    void buildSkySlice(TexturePtr skyMap, float ssx, float ssy);
    // One to three pictures; any other count keeps the plain look (logged).
    void buildMovingBgSlice(const std::vector<TexturePtr>& moveMaps, float sx, float sy,
                            float speedx, float speedy, float lerpTime, float changeduration);
    void setTransparentSlice();
    // The first show starts the picture load.
    void setActive(bool value);
    void updatePlayerOffset(float fx, float fy);
    void onImgLoaded(LoadRequest& lr, const std::any& paramObj);
    // A failed picture keeps the mini map.
    void onError(LoadRequest&) {}
    void clearRes();
    void dispose();
    // Column within x..xMax and row within y..yMax, both ends included.
    bool isInView(const engine::Rect& rect) const;
    engine::GameObject* getQuad();

    engine::GameObject* go() const { return _go.get(); }
    engine::Material* material() const;

    engine::Ref<engine::GameObject> _go;
    std::int32_t _mapId = 0;
    TexturePtr _miniMap;
    engine::Ref<engine::GameObject> _parent;
    TexturePtr _skyMap;
    std::int32_t _x = 0;
    std::int32_t _y = 0;
    std::shared_ptr<LoadParam> itemRes;
    // 0 picture not requested, 1 loading, 2 done.
    std::int32_t loadState = 0;
    engine::Vector4 main_Offset;
    LoadRequest::ErrorDelegate onLoadError;
    std::string resPath;
    float skyScaleX = 0;
    float skyScaleY = 0;

  private:
    void setLook(std::string_view program);
    // The mini map under "_MainTex" with this slice's part of it.
    void setMiniMapInput();
    LoadRequest::DownCompleteDelegate loadedCallback() {
        return LoadRequest::DownCompleteDelegate::bind(this, &QOR_MapItem::onImgLoaded);
    }
};
