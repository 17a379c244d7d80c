#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Rect.h"
#include "engine/scene/Ref.h"
#include "resources/LoadRequest.h"

class LoadParam;
class MapData;
class QOR_MapItem;

namespace engine {
class GameObject;
class Texture;
}  // namespace engine

// Loads a scene's map (map file, mini map, sky or moving backgrounds, then "mapLoaded") and
// keeps the slices under the view built and shown. Main thread only.
class MapDraw : public std::enable_shared_from_this<MapDraw> {
  public:
    static constexpr const char* kOwner = "Map";
    static constexpr std::int32_t kLoadPriority = 50;
    static constexpr float kPictureKeepTime = 5;
    // Slices outside the range but this near its first column and row are hidden, not destroyed.
    static constexpr std::int32_t kHideDistance = 2;
    static constexpr std::int32_t kKeyColumn = 100000;

    // Build every slice of the map and never release one (development driver, scripts).
    static inline bool LoadAll = false;

    MapDraw();
    ~MapDraw();
    MapDraw(const MapDraw&) = delete;
    MapDraw& operator=(const MapDraw&) = delete;

    void setParent(engine::GameObject* value);
    void loadMap(std::int32_t mapId);
    void updateView(bool force_update);
    void dispose();
    void clearRes();
    std::int32_t real_id() const;

    void onMptLoaded(LoadRequest& lr, const std::any& paramObj);
    void onMinMapLoaded(LoadRequest& lr, const std::any& paramObj);
    void onSkyLoaded(LoadRequest& lr, const std::any& paramObj);
    void onMoveBgLoaded(LoadRequest& lr, const std::any& paramObj);
    void onImgLoadError(LoadRequest& request);
    void onConfirmDownload();
    void onCancelDownload();

    // The slice of a column and row, or null.
    QOR_MapItem* slice(std::int32_t column, std::int32_t row) const;
    std::size_t sliceCount() const { return _bitmapDic.size(); }

    std::unordered_map<std::int32_t, std::unique_ptr<QOR_MapItem>> _bitmapDic;
    std::int32_t _mapId = 10000;
    engine::Ref<engine::GameObject> _parent;
    std::int32_t _VIEWOFFST = 0;
    // x first column, y first row, xMax last column, yMax last row.
    engine::Rect _viewRange;
    bool isFirst = true;
    bool isNoTipShow = true;
    bool isNotWifiTips = true;
    bool isTransparent = false;
    std::string minPath;
    std::shared_ptr<LoadParam> minRes;
    std::string mptPath;
    std::shared_ptr<LoadParam> mptRes;
    std::string prefix = "s";
    float rateX = 0;
    float rateY = 0;
    float skyHeight = 0;
    std::string skyPath;
    std::shared_ptr<LoadParam> skyRes;
    float skyScaleX = 0;
    float skyScaleY = 0;
    float skyWidth = 0;
    std::vector<std::shared_ptr<LoadParam>> _moveBgRes;
    std::vector<std::string> _moveBGPath;
    float _moveBgWidth = 0;
    float _moveBgHeight = 0;
    float _moveBgScaleX = 0;
    float _moveBgScaleY = 0;
    float _moveSpeedX = 0;
    float _moveSpeedY = 0;
    float _lerpTime = 0;
    float _changeduration = 0;
    std::vector<std::int32_t> _removeList;

  private:
    void _setMptData(const std::shared_ptr<MapData>& data);
    // Sky or moving backgrounds from the scene row; false when the row asks for neither.
    bool loadSky(const std::vector<std::string>& fields);
    bool loadMoveBg();
    // The plain or blending look: the chain ends at once.
    void finishWithoutBackground(const std::vector<std::string>& skyFields);
    void sendLoaded();
    void redrawMap();
    void updateSkyParam();
    void setSkyOffset(QOR_MapItem& item, std::int32_t column, std::int32_t row) const;
    QOR_MapItem& buildSlice(std::int32_t column, std::int32_t row);
    void progress(int value) const;
    // Withdraws this renderer's pending load of `path` and forgets the path.
    void cancelLoad(std::string& path, void (MapDraw::*completion)(LoadRequest&, const std::any&));
    void giveBack(std::shared_ptr<LoadParam>& res) const;
    std::string mapFile(const std::string& name) const;

    void onMptFailed(LoadRequest& request);
    void onMinMapFailed(LoadRequest& request);
    void onSkyFailed(LoadRequest& request);
    void onMoveBgFailed(LoadRequest& request);
    // Every moving background has arrived or failed: a failed one leaves the plain look.
    void moveBgSettled();
    void showMapFailure();

    // The mini map's texture, or the blank one when the mini map could not be had.
    std::shared_ptr<engine::Texture> miniTexture_;
    std::vector<bool> moveBgSettled_;
    bool moveBgFailed_ = false;
    std::vector<std::string> skyFields_;
    bool redrawDue_ = false;
};
