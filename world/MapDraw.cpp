/*
 * Loads a map in a chain of requests and then draws the slices around the view. loadMap gets the
 * map data, _setMptData publishes it and requests the mini map, and onMinMapLoaded chooses a sky,
 * moving pictures or a plain background; each choice, even after a failed picture, leads to
 * sendLoaded and its "mapLoaded" message. From then on updateView works out the visible slices,
 * and redrawMap builds, shows, hides or drops them. The steps share MapUtil::mapData and the
 * QOR_MapConfig constants, which must be set before any picture is requested.
 */
#include "world/MapDraw.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "core/GlobalVar.h"
#include "core/MsgUtil.h"
#include "data/QOR_Language.h"
#include "data/TextMgr.h"
#include "engine/assets/Texture.h"
#include "engine/codec/Strings.h"
#include "engine/core/Log.h"
#include "entities/PlayerData.h"
#include "entities/records/RoleData.h"
#include "net/QOR_ConnectionManager.h"
#include "resources/LoadManager.h"
#include "resources/LoadParam.h"
#include "resources/QOR_AutoUpdateUtil.h"
#include "resources/QOR_UpdateResourceBackground.h"
#include "resources/UrlManager.h"
#include "sdk/SDKInterface.h"
#include "tools/MapEditManager.h"
#include "ui/LoadingScreen.h"
#include "ui/TipDialog.h"
#include "world/MapData.h"
#include "world/MapUtil.h"
#include "world/QOR_MapConfig.h"
#include "world/QOR_MapConfigData.h"
#include "world/QOR_MapDivider.h"
#include "world/QOR_MapItem.h"
#include "world/QOR_MapRes.h"
#include "world/QOR_SceneRange.h"

namespace {

constexpr const char* kMapText = "107482";
// "Download failed, please check the network"; "OK".
constexpr int kMapFailedText = 100687;
constexpr int kRetryText = 10008;
// Fewer fields mean no sky; loadSky takes picture, width and height from the first three.
constexpr std::size_t kSkyFields = 5;
// In order: picture names joined by '|', width, height, speed x, speed y, lerp time and change
// duration.
constexpr std::size_t kMoveBgFields = 7;
constexpr std::size_t kMaxMoveBg = 3;

// Copies the parts into strings, so the result outlives the text, which settingFields passes as a
// temporary.
std::vector<std::string> splitText(std::string_view text, char separator) {
    std::vector<std::string> parts;
    for (std::string_view part : engine::Strings::split(text, separator)) parts.emplace_back(part);
    return parts;
}

// The whole trimmed field must be a number: " 12.5 " gives 12.5, while "12px", "+3" and an empty
// field give none.
std::optional<float> number(std::string_view text) {
    text = engine::Strings::trim(text);
    float value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The comma-separated fields of a scene row's picture setting; a value that is not text is
// logged and read as none.
std::vector<std::string> settingFields(const engine::Json* value, std::string_view what) {
    if (!value || value->is_null()) return {};
    if (!value->is_string()) {
        engine::Log::warning(std::string(what) + " is not text: " + value->dump());
        return {};
    }
    return splitText(value->get<std::string>(), ',');
}

// The background settings are looked up by the hero's scene, not by _mapId; without a hero record
// the id is 0.
std::int32_t heroScene() {
    const auto& hero = PlayerData::getInstance().data();
    return hero ? hero->scene_id : 0;
}

// Rounds down below zero too: -0.3 gives -1, where a plain cast would give 0.
std::int32_t floorToInt(float value) {
    return static_cast<std::int32_t>(std::floor(value));
}

}  // namespace

MapDraw::MapDraw() {
    if (QOR_AutoUpdateUtil::isFirstEnterGameToPauseUpdateResource) {
        isFirst = false;
        QOR_UpdateResourceBackground::continueToUpdate(true);
    }
}

MapDraw::~MapDraw() {
    dispose();
}

// Used for slices built from now on; those already in _bitmapDic keep the parent they were built
// with.
void MapDraw::setParent(engine::GameObject* value) {
    _parent = engine::Ref<engine::GameObject>(value);
}

// File paths, the data cache and the slices go by src_id, so map ids with the same src_id share
// files and cached data.
std::int32_t MapDraw::real_id() const {
    return QOR_MapConfigData::getMapConfig(_mapId).src_id();
}

std::string MapDraw::mapFile(const std::string& name) const {
    return UrlManager::GetMapPath("s" + std::to_string(real_id()), name);
}

void MapDraw::progress(int value) const {
    if (auto* screen = LoadingScreen::getInstance())
        screen->setPrgress(QOR_Language::getValue(kMapText), value);
}

// Returns the resource under the owner name it was taken with and empties the pointer, so a
// repeated call does nothing and it is returned once.
void MapDraw::giveBack(std::shared_ptr<LoadParam>& res) const {
    if (res) LoadManager::getInstance().returnResource(res, kOwner);
    res.reset();
}

void MapDraw::loadMap(std::int32_t mapId) {
    _mapId = mapId;
    const std::int32_t real = real_id();
    // With cached data the old map is dropped at once. Otherwise its slices stay until the new
    // file arrives and onMptLoaded disposes of them.
    if (auto cached = QOR_MapRes::getInstace().getMapData(real)) {
        dispose();
        cached->rest();
        _setMptData(cached);
        return;
    }
    // A map file still on its way for an earlier call is not wanted any more.
    cancelLoad(mptPath, &MapDraw::onMptLoaded);
    const std::string id = std::to_string(real);
    // A real id of 12 gives "/maps/s12/s12.mpt". Kept in mptPath so that cancelLoad can name the
    // request later.
    mptPath = "/maps/s" + id + "/s" + id + ".mpt";
    LoadManager::getInstance().LoadMpt(
        mptPath, LoadRequest::DownCompleteDelegate::bind(this, &MapDraw::onMptLoaded), {},
        LoadRequest::ErrorDelegate::bind(this, &MapDraw::onMptFailed), {}, kLoadPriority, false);
}

void MapDraw::onMptLoaded(LoadRequest& lr, const std::any&) {
    // Must come before getResource: clearRes gives mptRes back, and in the other order that would
    // be the resource just taken.
    dispose();
    mptRes = LoadManager::getInstance().getResource(lr, kOwner);
    auto data = std::make_shared<MapData>();
    data->mapId = real_id();
    // A partly read map is refused as well, although read keeps what came before the fault.
    // isreset is true because this MapData is new: without it an old-layout file would give a grid
    // with no triangles and no agent.
    const bool read = mptRes && mptRes->byteArr && data->read(*mptRes->byteArr, true);
    if (!read) {
        engine::Log::error("地图文件读取失败:" + lr.url());
        giveBack(mptRes);
        showMapFailure();
        return;
    }
    if (GlobalVar::MapEditMode) MapEditManager::Instance().OnMapdata(data);
    // Cached only after a full read, since loadMap uses cached data without checking it again.
    QOR_MapRes::getInstace().addMapData(data);
    _setMptData(data);
}

void MapDraw::onMptFailed(LoadRequest& request) {
    engine::Log::error("地图文件加载失败:" + request.url());
    // The request is over, so a later clearRes has nothing to cancel under this path.
    mptPath.clear();
    showMapFailure();
}

// Without its map the scene entry can never complete (dispatch stays off): the player goes
// back to the login scene. The map editor has no session to leave: it offers the map again.
void MapDraw::showMapFailure() {
    const std::string text = QOR_Language::getValue(kMapFailedText);
    if (!GlobalVar::MapEditMode) {
        QOR_ConnectionManager::abandonSession(text);
        return;
    }
    // The dialog may outlive this object, so its callback holds only a weak pointer. mapId is
    // copied so that the retry asks for the map that failed even if _mapId has changed by then.
    std::weak_ptr<MapDraw> weak = weak_from_this();
    const std::int32_t mapId = _mapId;
    auto retry = VoidCallback::withKey(engine::DelegateKey::named(this, "retryMap"), [weak, mapId] {
        if (auto self = weak.lock()) self->loadMap(mapId);
    });
    TipDialog::Show(text, retry, {}, QOR_Language::getValue(kRetryText), std::nullopt, 1, 0);
}

void MapDraw::_setMptData(const std::shared_ptr<MapData>& data) {
    // The map, its constants and the divider must be in place before LoadMap: a cached picture
    // completes inside that call, and onMinMapLoaded reads both mapData and the slice size.
    MapUtil::mapData = data;
    QOR_MapConfig::updateMapData(*data);
    QOR_MapDivider::instance().updateMapDivider();
    minPath = mapFile(prefix + std::to_string(real_id()) + "_s.webp");
    progress(50);
    LoadManager::getInstance().LoadMap(
        minPath, LoadRequest::DownCompleteDelegate::bind(this, &MapDraw::onMinMapLoaded), {},
        LoadRequest::ErrorDelegate::bind(this, &MapDraw::onMinMapFailed), {}, kLoadPriority,
        kPictureKeepTime);
}

void MapDraw::onMinMapLoaded(LoadRequest& lr, const std::any&) {
    minRes = LoadManager::getInstance().getResource(lr, kOwner);
    miniTexture_ = minRes ? minRes->texture2d : nullptr;
    if (!miniTexture_) {
        engine::Log::error("小地图不可用:" + lr.url());
        // The blank picture lets the chain go on; with a null miniTexture_ redrawMap would draw
        // nothing.
        miniTexture_ = QOR_MapItem::m_nullTexture();
    }
    const MapData& map = *MapUtil::mapData;
    // The share of the map that one slice covers. gridWidth is in map pixels, so it is divided by
    // scale first to match sliceWidth. A slice worth 256 pixels on a map 2048 pixels wide gives
    // 0.125.
    rateX = QOR_MapConfig::sliceWidth /
            (static_cast<float>(map.gridWidth) / static_cast<float>(QOR_MapConfig::scale));
    rateY = QOR_MapConfig::sliceHeight /
            (static_cast<float>(map.gridHeight) / static_cast<float>(QOR_MapConfig::scale));

    // Kept in a member because a sky or moving picture that fails later falls back to
    // finishWithoutBackground with these fields.
    skyFields_ = settingFields(MapUtil::getSkyBg(heroScene()), "skybg");
    // The sky goes first: loadMoveBg is tried only when loadSky refuses the setting. After a true
    // result the picture callbacks finish the chain, perhaps before the call has returned, so
    // finishing here as well would send "mapLoaded" twice.
    if (loadSky(skyFields_) || loadMoveBg()) return;
    finishWithoutBackground(skyFields_);
}

void MapDraw::onMinMapFailed(LoadRequest& request) {
    engine::Log::error("小地图加载失败:" + request.url());
    minPath.clear();
    // The chain goes on with the blank picture in place of the mini map.
    onMinMapLoaded(request, {});
}

bool MapDraw::loadSky(const std::vector<std::string>& fields) {
    // The lone word "transparent" also ends here, and finishWithoutBackground picks it up.
    if (fields.size() < kSkyFields) return false;
    const auto width = number(fields[1]);
    const auto height = number(fields[2]);
    if (!width || !height) {
        engine::Log::warning("skybg 格式错误，使用普通地图");
        return false;
    }
    const float scale = static_cast<float>(QOR_MapConfig::scale);
    // A width of 1600 becomes 1700 pixels before the division by scale. The height is also divided
    // by CAM_SIN, as for the moving pictures below.
    skyWidth = *width * 1.0625f / scale;
    skyHeight = static_cast<float>(*height * 1.0625 / QOR_MapConfig::CAM_SIN / scale);
    // The part of the sky picture that one slice shows: a slice half as wide as the sky gives 0.5.
    skyScaleX = QOR_MapConfig::sliceWidth / skyWidth;
    skyScaleY = QOR_MapConfig::sliceHeight / skyHeight;
    progress(60);
    skyPath = mapFile(fields[0]);
    LoadManager::getInstance().LoadMap(
        skyPath, LoadRequest::DownCompleteDelegate::bind(this, &MapDraw::onSkyLoaded), {},
        LoadRequest::ErrorDelegate::bind(this, &MapDraw::onSkyFailed), {}, kLoadPriority,
        kPictureKeepTime);
    return true;
}

bool MapDraw::loadMoveBg() {
    const auto fields = settingFields(MapUtil::getMoveBg(heroScene()), "movebg");
    if (fields.size() < kMoveBgFields) return false;
    std::vector<std::string> names;
    // "a.webp|b.webp" gives two names. A blank field leaves the list empty, which the next check
    // refuses.
    if (!engine::Strings::trim(fields[0]).empty()) names = splitText(fields[0], '|');
    if (names.empty() || names.size() > kMaxMoveBg) {
        engine::Log::warning("图片数量控制在1-3内");
        return false;
    }
    // All six numbers are parsed before any member changes, so a bad setting leaves the object as
    // it was and starts no request.
    std::optional<float> values[6];
    for (std::size_t i = 0; i < 6; ++i) {
        values[i] = number(fields[i + 1]);
        if (!values[i]) {
            engine::Log::warning("movebg 格式错误，使用普通地图");
            return false;
        }
    }
    const float scale = static_cast<float>(QOR_MapConfig::scale);
    _moveBGPath = std::move(names);
    // One slot per picture, sized before the first request because a completion may come within
    // the LoadMap call and writes to its slot by index.
    _moveBgRes.assign(_moveBGPath.size(), nullptr);
    moveBgSettled_.assign(_moveBGPath.size(), false);
    moveBgFailed_ = false;
    _moveBgWidth = *values[0] / scale;
    _moveBgHeight = static_cast<float>(*values[1] / QOR_MapConfig::CAM_SIN / scale);
    _moveBgScaleX = QOR_MapConfig::sliceWidth / _moveBgWidth;
    _moveBgScaleY = QOR_MapConfig::sliceHeight / _moveBgHeight;
    _moveSpeedX = *values[2];
    _moveSpeedY = *values[3];
    _lerpTime = *values[4];
    _changeduration = *values[5];
    // A copy: a cached picture completes within the call and may settle the list.
    const std::vector<std::string> paths = _moveBGPath;
    // The index travels as std::int32_t because onMoveBgLoaded reads it with std::any_cast, which
    // accepts only the exact type. A std::size_t would be taken for a missing index and the
    // picture ignored.
    for (std::size_t i = 0; i < paths.size(); ++i) {
        LoadManager::getInstance().LoadMap(
            mapFile(paths[i]),
            LoadRequest::DownCompleteDelegate::bind(this, &MapDraw::onMoveBgLoaded),
            static_cast<std::int32_t>(i),
            LoadRequest::ErrorDelegate::bind(this, &MapDraw::onMoveBgFailed), {}, kLoadPriority,
            kPictureKeepTime);
    }
    return true;
}

void MapDraw::finishWithoutBackground(const std::vector<std::string>& skyFields) {
    // Looks at the first field only, so "transparent" works with or without further fields. Any
    // other text means the plain map.
    isTransparent = !skyFields.empty() && engine::Strings::trim(skyFields[0]) == "transparent";
    progress(80);
    sendLoaded();
}

void MapDraw::sendLoaded() {
    _viewRange = {};
    // A first view of exactly slice (0, 0) reads as the reset range and must still be drawn.
    redrawDue_ = true;
    // Comes last, so that a listener calling updateView at once finds the range reset and the
    // redraw due.
    MsgUtil::callFunc("mapLoaded");
}

void MapDraw::onSkyLoaded(LoadRequest& lr, const std::any&) {
    skyRes = LoadManager::getInstance().getResource(lr, kOwner);
    if (!skyRes || !skyRes->texture2d) {
        // onSkyFailed also gives back a resource that arrived without a texture.
        onSkyFailed(lr);
        return;
    }
    // setSkyOffset can produce offsets below 0 or above 1; Repeat makes them wrap round instead of
    // stretching the picture's edge.
    skyRes->texture2d->setWrapMode(engine::TextureWrapMode::Repeat);
    progress(90);
    sendLoaded();
}

void MapDraw::onSkyFailed(LoadRequest& request) {
    engine::Log::error("天空图加载失败，使用普通地图:" + request.url());
    // Empties skyRes too, so buildSlice and setSkyOffset treat the map as one without a sky. The
    // moving pictures are not tried after this.
    giveBack(skyRes);
    skyPath.clear();
    finishWithoutBackground(skyFields_);
}

void MapDraw::onMoveBgLoaded(LoadRequest& lr, const std::any& paramObj) {
    const auto* index = std::any_cast<std::int32_t>(&paramObj);
    // After clearRes the list is empty, so a late completion stops here before it takes a
    // resource.
    if (!index || *index < 0 || static_cast<std::size_t>(*index) >= _moveBgRes.size()) return;
    auto res = LoadManager::getInstance().getResource(lr, kOwner);
    if (!res || !res->texture2d) {
        giveBack(res);
        onMoveBgFailed(lr);
        return;
    }
    res->texture2d->setWrapMode(engine::TextureWrapMode::Repeat);
    _moveBgRes[*index] = std::move(res);
    const auto count = static_cast<std::int32_t>(_moveBgRes.size());
    // Goes by the picture's index, not by arrival. Three pictures give 70, 80 and 90, two give 75
    // and 90, one gives 90.
    progress(60 + (30 / count) * (*index + 1));
    moveBgSettled_[*index] = true;
    moveBgSettled();
}

void MapDraw::onMoveBgFailed(LoadRequest& request) {
    for (std::size_t i = 0; i < _moveBGPath.size(); ++i) {
        // The handler uses no index, so the entry is found by comparing full paths with the
        // request's url. Entries already settled are passed over.
        if (moveBgSettled_[i] || mapFile(_moveBGPath[i]) != request.url()) continue;
        engine::Log::error("移动背景图加载失败，使用普通地图:" + request.url());
        moveBgSettled_[i] = true;
        moveBgFailed_ = true;
    }
    moveBgSettled();
}

// Called after each picture, loaded or failed, and acts only once none is outstanding.
void MapDraw::moveBgSettled() {
    for (bool settled : moveBgSettled_) {
        if (!settled) return;
    }
    // The empty list is also the sign for buildSlice that the pictures are complete and may be
    // used.
    moveBgSettled_.clear();
    // One failed picture discards the whole set, so the map never runs with part of its moving
    // background.
    if (moveBgFailed_) {
        for (auto& res : _moveBgRes) giveBack(res);
        _moveBgRes.clear();
        finishWithoutBackground(skyFields_);
        return;
    }
    sendLoaded();
}

void MapDraw::updateView(bool) {
    const float o = static_cast<float>(_VIEWOFFST);
    const float sw = QOR_MapConfig::sliceWidth;
    const float sh = QOR_MapConfig::sliceHeight;
    const ViewRect& v = QOR_SceneRange::viewRange;
    // With slices 4 wide, a margin of 2 and a view 10 wide from x 9, the first column is floor(7 /
    // 4) = 1 and the last floor(21 / 4) = 5. Both are then kept within the map.
    std::int32_t firstColumn = std::max(0, floorToInt((v.x - o) / sw));
    std::int32_t lastColumn = floorToInt((v.x + v.width + o) / sw);
    if (lastColumn >= QOR_MapConfig::imageCol) lastColumn = QOR_MapConfig::imageCol - 1;
    std::int32_t firstRow = std::max(0, floorToInt((v.y - o) / sh));
    // The margin is taken off the last row as well, as the view has always been drawn.
    std::int32_t lastRow = floorToInt((v.y + v.height - o) / sh);
    if (lastRow >= QOR_MapConfig::imageRow) lastRow = QOR_MapConfig::imageRow - 1;
    // The size is last minus first, not a count, so xMax and yMax are the last column and row
    // themselves. Loops over the range must therefore include them.
    const engine::Rect range(static_cast<float>(firstColumn), static_cast<float>(firstRow),
                             static_cast<float>(lastColumn - firstColumn),
                             static_cast<float>(lastRow - firstRow));
    // The same slices are in view, so nothing is built or hidden; only the sky, which shifts with
    // every movement of the view, gets new offsets.
    if (range == _viewRange && !redrawDue_) {
        updateSkyParam();
        return;
    }
    _viewRange = range;
    redrawDue_ = false;
    redrawMap();
}

QOR_MapItem* MapDraw::slice(std::int32_t column, std::int32_t row) const {
    // Column and row share one integer key, which redrawMap takes apart again by / and %. That
    // works while rows are below kKeyColumn: if it were 1000, column 3 and row 7 would be 3007.
    auto found = _bitmapDic.find(column * kKeyColumn + row);
    return found == _bitmapDic.end() ? nullptr : found->second.get();
}

// Call only when slice(column, row) is null. emplace does not replace an existing entry, and the
// returned reference would then name a slice that no longer exists.
QOR_MapItem& MapDraw::buildSlice(std::int32_t column, std::int32_t row) {
    auto item = std::make_unique<QOR_MapItem>();
    item->buildMapSlice(real_id(), column, row, miniTexture_, _parent.get(), rateX, rateY);
    // At most one background applies, the sky before moving pictures before transparency.
    // isTransparent may still hold an earlier map's value when one of the first two is present,
    // which this order makes harmless.
    if (skyRes && skyRes->texture2d) {
        item->buildSkySlice(skyRes->texture2d, skyScaleX, skyScaleY);
    } else if (!_moveBgRes.empty() && moveBgSettled_.empty()) {
        std::vector<QOR_MapItem::TexturePtr> pictures;
        for (const auto& res : _moveBgRes) pictures.push_back(res->texture2d);
        item->buildMovingBgSlice(pictures, _moveBgScaleX, _moveBgScaleY, _moveSpeedX, _moveSpeedY,
                                 _lerpTime, _changeduration);
    } else if (isTransparent) {
        item->setTransparentSlice();
    }
    item->onLoadError = LoadRequest::ErrorDelegate::bind(this, &MapDraw::onImgLoadError);
    QOR_MapItem& made = *item;
    _bitmapDic.emplace(column * kKeyColumn + row, std::move(item));
    return made;
}

void MapDraw::setSkyOffset(QOR_MapItem& item, std::int32_t column, std::int32_t row) const {
    if (!skyRes || !skyRes->texture2d) return;
    const float sw = QOR_MapConfig::sliceWidth;
    const float sh = QOR_MapConfig::sliceHeight;
    const engine::Vector2 view = QOR_SceneRange::viewVec;
    // The distance the view centre can travel. Over it the sky offset grows from 0 to map size
    // minus sky size, so both edges line up at either end. Map 100, view 20 and sky 40 wide give 0
    // at x 10, 30 at x 50 and 60 at x 90.
    const float spanX = QOR_MapConfig::width - QOR_MapConfig::M_width;
    const float spanY = QOR_MapConfig::height - QOR_MapConfig::M_height;
    // A map no larger than the view never moves the sky.
    const float offX = spanX == 0 ? 0
                                  : (view.x - QOR_MapConfig::M_width / 2) *
                                        (QOR_MapConfig::width - skyWidth) / spanX;
    const float offY = spanY == 0
                           ? 0
                           : (view.y + QOR_MapConfig::CAM_DIFF_Z - QOR_MapConfig::M_height / 2) *
                                 (QOR_MapConfig::height - skyHeight) / spanY;
    // The slice's position on the sky, in sky sizes. With offset 30, sky 40 and slices 10 wide,
    // column 2 gives (20 - 30) / 40 = -0.25. Vertically the edge towards the next row is measured,
    // hence row + 1.
    item.updatePlayerOffset((column * sw - offX) / skyWidth, ((row + 1) * sh - offY) / skyHeight);
}

void MapDraw::redrawMap() {
    // No mini map means that no map is ready: clearRes empties it and onMinMapLoaded sets it
    // again.
    if (!miniTexture_) return;
    // LoadAll replaces the view by the whole map, last column and row included.
    const engine::Rect range =
        LoadAll ? engine::Rect(0, 0, static_cast<float>(QOR_MapConfig::imageCol - 1),
                               static_cast<float>(QOR_MapConfig::imageRow - 1))
                : _viewRange;
    const auto firstColumn = static_cast<std::int32_t>(range.x);
    const auto lastColumn = static_cast<std::int32_t>(range.xMax());
    const auto firstRow = static_cast<std::int32_t>(range.y);
    const auto lastRow = static_cast<std::int32_t>(range.yMax());
    for (std::int32_t i = firstColumn; i <= lastColumn; ++i) {
        for (std::int32_t j = firstRow; j <= lastRow; ++j) {
            QOR_MapItem* item = slice(i, j);
            if (!item) item = &buildSlice(i, j);
            setSkyOffset(*item, i, j);
            item->setActive(true);
        }
    }
    // Keys are gathered first and erased after the loop, because erasing the current entry would
    // invalidate the loop's iterator.
    _removeList.clear();
    for (auto& [key, item] : _bitmapDic) {
        if (item->isInView(range)) continue;
        const std::int32_t column = key / kKeyColumn;
        const std::int32_t row = key % kKeyColumn;
        // Steps in columns and rows are added up, counted from the range's first corner: from (5,
        // 3) to (2, 1) is 3 + 2 = 5. Nearer slices are only hidden, so they can be shown again
        // without being built anew.
        if (std::abs(firstColumn - column) + std::abs(firstRow - row) > kHideDistance) {
            item->dispose();
            _removeList.push_back(key);
        } else {
            item->setActive(false);
        }
    }
    for (std::int32_t key : _removeList) _bitmapDic.erase(key);
}

void MapDraw::updateSkyParam() {
    if (!miniTexture_ || !skyRes || !skyRes->texture2d) return;
    const auto lastColumn = static_cast<std::int32_t>(_viewRange.xMax());
    const auto lastRow = static_cast<std::int32_t>(_viewRange.yMax());
    for (auto i = static_cast<std::int32_t>(_viewRange.x); i <= lastColumn; ++i) {
        for (auto j = static_cast<std::int32_t>(_viewRange.y); j <= lastRow; ++j) {
            QOR_MapItem* item = slice(i, j);
            // Builds nothing: a slice that is not there is left to the next redrawMap.
            if (!item) continue;
            setSkyOffset(*item, i, j);
            item->setActive(true);
        }
    }
}

// The waiting request is named by its path and a delegate bound to the same method as when it was
// made, so completion must be the one given to the load. An empty path means nothing to cancel.
void MapDraw::cancelLoad(std::string& path,
                         void (MapDraw::*completion)(LoadRequest&, const std::any&)) {
    if (!path.empty()) {
        LoadManager::getInstance().removeLoad(
            path, LoadRequest::DownCompleteDelegate::bind(this, completion));
    }
    path.clear();
}

void MapDraw::clearRes() {
    giveBack(mptRes);
    cancelLoad(mptPath, &MapDraw::onMptLoaded);
    giveBack(minRes);
    cancelLoad(minPath, &MapDraw::onMinMapLoaded);
    // Stops redrawMap and updateSkyParam until the next map's mini map is in.
    miniTexture_.reset();
    giveBack(skyRes);
    cancelLoad(skyPath, &MapDraw::onSkyLoaded);
    for (const std::string& name : _moveBGPath) {
        std::string path = mapFile(name);
        cancelLoad(path, &MapDraw::onMoveBgLoaded);
    }
    _moveBGPath.clear();
    for (auto& res : _moveBgRes) giveBack(res);
    _moveBgRes.clear();
    moveBgSettled_.clear();
}

// Runs before each new map and at destruction. The pointers, paths and slices are emptied, so a
// second call finds nothing left to return.
void MapDraw::dispose() {
    clearRes();
    for (auto& [key, item] : _bitmapDic) item->dispose();
    _bitmapDic.clear();
}

void MapDraw::onImgLoadError(LoadRequest&) {
    engine::Log::info("onImgLoadError");
    const bool wifi = SDKInterface::IsWifi();
    // Asks only off wifi, with the server list ready, no background update running or finished,
    // and no consent given so far.
    if (!wifi && isNotWifiTips && isNoTipShow && QOR_AutoUpdateUtil::isInitServerList &&
        !QOR_AutoUpdateUtil::isUpdatingBg && !QOR_AutoUpdateUtil::isUpdatingBgOver &&
        !UrlManager::loadWithOutWIFI) {
        // Cleared before the dialog opens, so that further slices failing in the same view do not
        // open more dialogs.
        isNoTipShow = false;
        std::weak_ptr<MapDraw> weak = weak_from_this();
        auto confirm =
            VoidCallback::withKey(engine::DelegateKey::named(this, "confirmDownload"), [weak] {
                if (auto self = weak.lock()) self->onConfirmDownload();
            });
        auto cancel =
            VoidCallback::withKey(engine::DelegateKey::named(this, "cancelDownload"), [weak] {
                if (auto self = weak.lock()) self->onCancelDownload();
            });
        TipDialog::Show(TextMgr::getUITranslation("是否允许加载完整游戏资源？"), confirm, cancel,
                        TextMgr::getUITranslation("确定"), TextMgr::getUITranslation("取消"), 2, 1,
                        1, 420, 250);
    }
    // On wifi the download goes ahead without a question.
    if (wifi) onConfirmDownload();
}

void MapDraw::onConfirmDownload() {
    // Also set on the wifi path, so errors after a later switch away from wifi do not ask again.
    UrlManager::loadWithOutWIFI = true;
    QOR_UpdateResourceBackground::onConfirmContinue2();
    isNotWifiTips = false;
}

void MapDraw::onCancelDownload() {
    UrlManager::loadWithOutWIFI = false;
    QOR_UpdateResourceBackground::pauseToUpdate();
    // A refusal counts as an answer too: while this is false, further picture errors off wifi
    // bring up no dialog.
    isNotWifiTips = false;
}
