/*
 * Runs scene changes and map touch. A change goes through changeScene(), loadNextMap() and, once
 * the "mapLoaded" event arrives, onMapMptLoaded(), doWhenLoaded() and landToMap(), with a timer or
 * callback in between where a loading screen or landing descent is used. init() must come first,
 * since it creates the map renderer and registers that event. Touch starts at the click layer,
 * turns into a swipe that changes the ride or a tap on an entity or the ground, and ends in
 * HookControl, the hero or script events. Both paths share the PlayerData record and the hero
 * pointer tp.
 */
#include "world/GameWorld.h"

#include <cmath>
#include <numbers>

#include "combat/HookControl.h"
#include "combat/effects/QOR_EffectManager.h"
#include "combat/effects/QOR_ResidueShadowManager.h"
#include "core/AppFacade.h"
#include "core/GlobalVar.h"
#include "core/MsgUtil.h"
#include "core/QOR_ContainerUtil.h"
#include "core/QOR_FrameTimer.h"
#include "core/QOR_FrameTimerManager.h"
#include "data/JsonUtil.h"
#include "data/PackConfig.h"
#include "data/QOR_Language.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/LayerMask.h"
#include "engine/time/Time.h"
#include "entities/PlayerData.h"
#include "entities/RolePlayer.h"
#include "entities/core/ThingUtil.h"
#include "entities/records/AnData.h"
#include "entities/records/AnKind.h"
#include "entities/records/RoleData.h"
#include "entities/records/SceneObjData.h"
#include "entities/records/ThingRecordHost.h"
#include "net/NetworkManager.h"
#include "net/QOR_ConnectionManager.h"
#include "resources/LoadManager.h"
#include "resources/QOR_PoolManager.h"
#include "script/UIInterface.h"
#include "ui/AspectUtility.h"
#include "ui/JoyStick.h"
#include "ui/LoadingScreen.h"
#include "ui/NumberSprite.h"
#include "ui/QOR_TextTweenDelay.h"
#include "ui/QOR_WinParam.h"
#include "world/AudioManager.h"
#include "world/CameraControl.h"
#include "world/MapDraw.h"
#include "world/MapUtil.h"
#include "world/QOR_AudioDefine.h"
#include "world/QOR_MapConfig.h"
#include "world/QOR_MapConfigData.h"
#include "world/QOR_MapDivider.h"
#include "world/QOR_MapJumpingUtil.h"
#include "world/QOR_ShakeUtil.h"
#include "world/ScenesEffectManager.h"
#include "world/ThingContainer.h"
#include "world/WorldMapUtil.h"

namespace {

constexpr const char* kMapText = "107482";
constexpr std::int32_t kLoadNextMapDelay = 3;
constexpr std::int32_t kScreenCheckTicks = 60;
constexpr std::int32_t kMaxNumberRows = 150;
constexpr std::int32_t kMaxSpriteRenderers = 400;
// The editor shortcut's display settings and shown-player limit.
constexpr std::int32_t kEditorClearedSettings[] = {2, 10, 3};
constexpr std::int32_t kEditorPlayerLimit = 5;
// Bit 3 of a cell's flags: the hero stands in water.
constexpr std::int32_t kSwimBit = 8;

QOR_FrameTimer& timers() {
    return *QOR_FrameTimerManager::getInstance("default");
}

// The hero's record; a fresh one when the player has none yet.
RoleData& record() {
    PlayerData& player = PlayerData::getInstance();
    if (!player.data()) player.data(std::make_shared<RoleData>());
    return *player.data();
}

// The engine's loading screen when it is up, else null; never makes one.
LoadingScreen* shownLoadingScreen() {
    LoadingScreen* screen = LoadingScreen::getInstance();
    return screen && screen->isShow() ? screen : nullptr;
}

engine::Value text(const std::optional<std::string>& value) {
    return engine::Value(value.value_or(""));
}

// One step of the scene's teardown: a failure is logged and the sequence goes on.
template <typename F>
void tolerated(F&& step, const char* what) {
    engine::Log::contained(std::forward<F>(step), [what] { return std::string(what) + ": "; });
}

}  // namespace

// Refreshes tp from RolePlayer and returns it. tp is a plain pointer without ownership, so a
// method calls this and checks for null before it or its helpers use tp.
RolePlayer* GameWorld::hero() {
    tp = RolePlayer::hero();
    return tp;
}

void GameWorld::init() {
    // The map renderer doubles as the mark of a world already set up; destroy() resets it, which
    // lets init() run again.
    if (_mapDraw) {
        engine::Log::info("不要重复初始化");
        return;
    }
    engine::QualitySettings::setAnisotropicFiltering(engine::AnisotropicFiltering::Disable);
    engine::QualitySettings::setBlendWeights(engine::BlendWeights::OneBone);
    // The child camera draws only the combat texts' layer.
    engine::LayerMask::setLayerName(kFightTextLayer, "FightText");
    GlobalVar::gameWorld = engine::Ref<GameWorld>(this);
    updateScreen();

    _mapDraw = std::make_shared<MapDraw>();
    engine::GameObject* mapObject = engine::GameObject::create("map");
    _mapDraw->setParent(mapObject);
    GlobalVar::map = engine::Ref<MapDraw>(_mapDraw);

    initClickLayer();
    initPools();
    thingContainer = std::make_shared<ThingContainer>();
    GlobalVar::thingContainer = engine::Ref<ThingContainer>(thingContainer);

    // The listener has to be in place before the first changeScene(), because nothing else here
    // leads from a finished map load to onMapMptLoaded().
    MsgUtil::addEventListener("mapLoaded",
                              MsgUtil::funcDelegate::bind(this, &GameWorld::onMapMptLoaded));
    MsgUtil::addEventListener("Player_Login",
                              MsgUtil::funcDelegate::bind(this, &GameWorld::onPlayerLogin));
    MsgUtil::addEventListener("onLoginOut",
                              MsgUtil::funcDelegate::bind(this, &GameWorld::onLoginOut));
    timers().add("handleJoyRequests", 1, 0, tick(&GameWorld::handleJoyRequests));

    AudioManager::init();
    QOR_ContainerUtil::clearAll();
    QOR_EffectManager::getInstance().createmouseEffect();
}

void GameWorld::initPools() {
    QOR_PoolManager::initTypePool<NumberSprite>(kMaxNumberRows);
    QOR_PoolManager::initTypePool<engine::SpriteRenderer>(kMaxSpriteRenderers);
}

void GameWorld::updateScreen() {
    curScreenWidth = engine::Application::screenWidth();
    curScreenHeight = engine::Application::screenHeight();
    QOR_MapConfig::updateScreen();
    initCamera();
    QOR_MapConfig::M_width = QOR_MapConfig::V_width * kExtentScale;
    // The camera looks at the map at a slant, so the visible height covers more ground; dividing
    // by cos(90 - angle), the sine of the angle, allows for that. With a V_height of 10 and an
    // angle of 60 degrees, 11.76 / 0.866 gives about 13.6.
    QOR_MapConfig::M_height =
        static_cast<float>(QOR_MapConfig::V_height * kExtentScale /
                           std::cos((90 - QOR_MapConfig::CAM_ANGLE) * std::numbers::pi / 180));
    timers().add("onCheckScreenChange", kScreenCheckTicks, 0,
                 tick(&GameWorld::onCheckScreenChange));
}

void GameWorld::onCheckScreenChange() {
    if (engine::Application::screenWidth() != curScreenWidth ||
        engine::Application::screenHeight() != curScreenHeight) {
        updateScreen();
    }
}

void GameWorld::initCamera() {
    engine::Camera* camera = engine::Camera::main();
    main_camera = engine::Ref<engine::Camera>(camera);
    if (!camera) {
        engine::Log::warning("GameWorld: no main camera");
        return;
    }
    setUpCameras(*camera);
}

// Runs again at each screen change and therefore reuses what an earlier run made: the child camera
// is looked up by name, and components are added only where they are absent.
void GameWorld::setUpCameras(engine::Camera& camera) {
    const float halfHeight = QOR_MapConfig::V_height * 0.5f;
    camera.setNearClipPlane(-10);
    camera.setFarClipPlane(60);
    // 4 / 3.6 and the child's 400 / 360 are the same factor, about 1.11, so both cameras cover the
    // same height; a V_height of 7.2 gives 3.6 * 4 / 3.6 = 4. Changing one alone would scale the
    // combat texts differently from the scene.
    camera.setOrthographicSize(halfHeight * 4 / 3.6f);
    camera.setBackgroundColor({0, 0, 0, 1});
    camera.transform()->setLocalEulerAngles(
        {static_cast<float>(-QOR_MapConfig::CAM_ANGLE), 180, 180});

    engine::Transform* childTransform = camera.transform()->find(kChildCamera);
    engine::Camera* child =
        childTransform ? childTransform->gameObject()->getComponent<engine::Camera>() : nullptr;
    if (!child) {
        engine::GameObject* object = engine::GameObject::create(kChildCamera);
        object->transform()->setParent(camera.transform(), false);
        object->transform()->setLocalPosition({0, 0, 0});
        object->transform()->setLocalRotation({});
        object->transform()->setLocalScale({1, 1, 1});
        child = object->addComponent<engine::Camera>();
    }
    for (engine::Camera* each : {&camera, child}) {
        if (!each->gameObject()->getComponent<AspectUtility>())
            each->gameObject()->addComponent<AspectUtility>();
    }
    child->setNearClipPlane(0);
    child->setFarClipPlane(20);
    child->setOrthographic(true);
    child->setOrthographicSize(halfHeight * 400 / 360);
    // Only depth is cleared, so the main camera's picture stays and the texts are drawn over it.
    // Clearing colour here would blank the scene.
    child->setClearFlags(engine::CameraClearFlags::Depth);
    child->transform()->setLocalRotation({});
    child->setCullingMask(kChildCameraMask);
}

void GameWorld::initCameraEffect() {
    const PackConfig::Row row = PackConfig::getSceneConfig(std::to_string(currSceneId));
    const auto effect = row ? JsonUtil::getString(row.get(), "scenes_effect") : std::nullopt;
    // A missing row, a missing field and an empty text are treated alike: the scene has no effect
    // of its own, so a "weather" effect left from the previous scene is stopped.
    if (!effect || effect->empty()) {
        ScenesEffectManager::instance().StopPlayByGroup("weather");
        return;
    }
    ScenesEffectManager::instance().Play(*effect);
}

bool GameWorld::wantsLoadingScreen(std::int32_t mapId) const {
    if (QOR_MapConfigData::getMapConfig(mapId).no_loading() != 0) return false;
    const std::int32_t last = record().last_scene;
    if (last != 0 && QOR_MapConfigData::getMapConfig(last).no_loading() != 0) return false;
    // setThingContainerActive(false) raises this flag, so a change of map behind a full window
    // loads without the loading screen.
    return !GlobalVar::isFullWindow;
}

void GameWorld::changeScene(std::int32_t mapId, bool) {
    GlobalVar::isMapLoading = true;
    // loadNextMap() takes no argument and may run later from the timer, so the map id is handed
    // over through this member.
    _curLoadingMap = mapId;
    LoadingScreen* screen = wantsLoadingScreen(mapId) ? LoadingScreen::getInstance() : nullptr;
    if (!screen) {
        loadNextMap();
        return;
    }
    // Taken before show(), because afterwards it could no longer tell a screen that was already up
    // from one just raised.
    const bool wasShown = screen->isShow();
    screen->show(LoadingScreen::ENTER_LOAD, 0, 0);
    if (wasShown) {
        loadNextMap();
        return;
    }
    // A screen raised just now gets a short delay before the load starts, so the heavy work does
    // not fall in the same call.
    timers().add("loadNextMap", kLoadNextMapDelay, 1, tick(&GameWorld::loadNextMap));
}

// Sound is silenced and the old population disposed before the new map is requested. Failures in
// these steps are contained, because one that escaped would skip loadMap() and leave isMapLoading
// set.
void GameWorld::loadNextMap() {
    tolerated([] { AudioManager::allMusicDownTo(0, QOR_AudioDefine::OTHER_PLAYER, true, false); },
              "allMusicDownTo");
    tolerated([] { AudioManager::stop(QOR_AudioDefine::SCENE_PLAYER, std::nullopt, true); },
              "stop scene sounds");
    tolerated(
        [this] {
            if (thingContainer) thingContainer->dispose();
        },
        "dispose population");
    if (LoadingScreen* screen = shownLoadingScreen())
        screen->setPrgress(QOR_Language::getValue(kMapText), 30);
    if (_mapDraw) _mapDraw->loadMap(_curLoadingMap);
    LoadManager::getInstance().onCheckDispose(true, disposeFileType);
    // What the released maps and pictures held goes too, or every map change keeps it.
    engine::Resources::unloadUnusedAssets();
}

void GameWorld::onMapMptLoaded(const std::any&) {
    GlobalVar::mapEnter = 1;
    RoleData& data = record();
    RolePlayer* player = hero();
    if (!player) {
        const engine::Vector2 cell = MapUtil::getCellPoint(data.px, data.py);
        // The sign is tested before the mask, because -1 has all its bits set and would pass as
        // water. Flags of 9 give 9 & 8 = 8, swimming; flags of 5 give 0.
        const std::int32_t flags = MapUtil::getPointValue(static_cast<std::int32_t>(cell.x),
                                                          static_cast<std::int32_t>(cell.y));
        // A point off the grid (-1) is not water.
        data.map_swim_state = flags >= 0 && (flags & kSwimBit) != 0 ? 1 : 0;
        auto made = std::make_shared<RolePlayer>();
        made->data(PlayerData::getInstance().data());
        ThingUtil::instance().add(made);
        // Ownership moves here, so this comes after ThingUtil has received the pointer; made is
        // empty afterwards, and player is read back through hero().
        RolePlayer::setHero(std::move(made));
        player = hero();
        // The first map was read before the hero existed: its jump points follow its scene.
        QOR_MapDivider::instance().updateMapDivider();
    }
    // A walk, jump or rush still running belongs to the old map and could carry the hero away from
    // the new position, so they are stopped before setPosPoint().
    player->stopMove(true, false);
    player->cancelJumpAndRushActions();
    HookControl::Instance().stopWalk(false);
    QOR_ShakeUtil::stopShake();

    MsgUtil::callFunc("RightTopupdateIcon");
    MsgUtil::callFunc("U_BATTLE_MODE");

    if (CameraControl* camera = CameraControl::Instance()) {
        camera->lookAt(data.px + GlobalVar::cameraLookAtOffset.x,
                       data.py + GlobalVar::cameraLookAtOffset.y);
    }
    player->setPosPoint(data.px, data.py);

    // Either way doWhenLoaded() follows. With a screen up it is handed to hide() as a callback, so
    // code after this must not assume that the scene is already populated.
    if (LoadingScreen* screen = shownLoadingScreen()) {
        screen->hide(VoidCallback::bind(this, &GameWorld::doWhenLoaded));
    } else {
        doWhenLoaded();
    }
    AudioManager::play("chuansong_2");
}

void GameWorld::doWhenLoaded() {
    if (RolePlayer* player = hero()) player->stopMoveTime = 0;
    if (thingContainer) thingContainer->sceneChanged();
    MsgUtil::callFunc("MapShowEvent");
    HookControl::Instance().resetControlTime(-1);
    QOR_WinParam close;
    close.type = "MAP_WINDOW";
    close.index = 0;
    close.action = QOR_WinParam::ACTION_CLOSE;
    AppFacade::getInstance().sendNotification("WIN_SHOW_HIDE", close);
    if (ThingRecordHost* host = ThingRecordHost::current()) host->resetAllName();
    if (engine::GameObject* loading = engine::GameObject::find("UIRoot/DefaultLoading"))
        engine::Object::destroyImmediate(loading);

    RoleData& data = record();
    QOR_MapConfigData& row = QOR_MapConfigData::getMapConfig(data.scene_id);
    const bool hide = row.hideflag() > 0;
    if (GlobalVar::defaultHideSmallTing != hide) {
        GlobalVar::defaultHideSmallTing = hide;
        ThingUtil::instance().updateShieldState();
    }
    // The landing descent needs a map with copy_type 0, a flyType of 1 and a nonzero last_scene.
    // Both branches lead to landToMap(), which completes the entry.
    if (row.copy_type() == 0 && data.flyType == 1 && data.last_scene != 0) {
        QOR_MapJumpingUtil::getInstance().landToMap(
            VoidCallback::bind(this, &GameWorld::landToMap));
    } else {
        landToMap();
    }
}

void GameWorld::landToMap() {
    AppFacade::getInstance().sendNotification("GUIDE_ENTER_MAP");
    RoleData& data = record();
    // The old id is saved before it is overwritten, and initCameraEffect() comes after both lines
    // because it reads currSceneId to find the effect.
    lastSceneId = currSceneId;
    currSceneId = data.scene_id;
    initCameraEffect();

    GlobalVar::isMapLoading = false;
    LoadManager::getInstance().MAX_LOAD_REQUEST = 1;
    // Dispatch is switched back on only after currSceneId holds the new scene, so message handlers
    // that ask GetCurSceneId() do not get the old one.
    NetworkManager::DisableDispatch(false);

    if (RolePlayer* player = hero()) player->OnChangeMap();
    QOR_WalkTargetData& fly = PlayerData::getInstance().flyTargetData;
    // A stored journey is resumed only on its target map; on another map it stays stored for a
    // later landing. clear() comes after moveTo(), which is given the fields, and keeps the next
    // landing from starting the same walk again.
    if (fly.map_id != 0 && fly.map_id == data.scene_id) {
        WorldMapUtil::moveTo(fly.map_id, fly.posx, fly.posy, fly.targetId, fly.kind, 0, nullptr,
                             fly.taskType);
        fly.clear();
    }
    MsgUtil::dispatchToLua({engine::Value("CS_CHANGED_SCENE"), engine::Value(currSceneId),
                            engine::Value(data.duplicateId)});
}

std::int32_t GameWorld::GetCurSceneId() {
    const GameWorld* world = GlobalVar::gameWorld.get();
    return world ? world->currSceneId : 0;
}

void GameWorld::destroy() {
    GlobalVar::menuState = 0;
    GlobalVar::sendHeartTime = -1;
    QOR_TextTweenDelay::dispose();
    ThingUtil::instance().removeAll();
    QOR_ResidueShadowManager::getInstance().dispose();
    MsgUtil::removeEventListener("onLoginOut",
                                 MsgUtil::funcDelegate::bind(this, &GameWorld::onLoginOut));
    isFirstEnter = true;
    destroyRolePlayer();
    // dispose() runs while the pointer still holds the renderer; once it is reset, OnDestroy()
    // finds null and does not dispose of it a second time.
    if (_mapDraw) _mapDraw->dispose();
    _mapDraw.reset();
}

void GameWorld::destroyRolePlayer() {
    RolePlayer* player = hero();
    if (!player) return;
    // ThingUtil needs the live object, so the removal comes before setHero(nullptr) gives it up.
    // tp is cleared as well, so that it cannot keep pointing to a destroyed hero.
    ThingUtil::instance().remove(*player);
    RolePlayer::setHero(nullptr);
    tp = nullptr;
}

void GameWorld::onPlayerLogin(const std::any&) {
    if (!isFirstEnter) return;
    isFirstEnter = false;
}

void GameWorld::onLoginOut(const std::any&) {
    QOR_ConnectionManager::loginOut();
}

void GameWorld::setThingContainerActive(bool value) {
    if (engine::GameObject* things = QOR_ContainerUtil::getConainer("Thing"))
        things->setActive(value);
    GlobalVar::isFullWindow = !value;
    if (value) ThingUtil::instance().resetAction();
}

void GameWorld::OnDestroy() {
    // Pending map loads hold the renderer by plain pointer; they go with the world.
    if (_mapDraw) _mapDraw->dispose();
}

void GameWorld::initClickLayer() {
    engine::GameObject* layer = engine::GameObject::find("mapClick");
    if (!layer) layer = engine::GameObject::create("mapClick");
    auto* box = layer->getComponent<engine::BoxCollider>();
    if (!box) box = layer->addComponent<engine::BoxCollider>();
    box->setTrigger(true);
    box->setCenter({0, 0, 0});
    box->setSize({1500, 1000, 0});
    UIEventListener* listener = UIEventListener::Get(layer);
    // The listeners belong to the click layer's object and can outlive the world, so they hold a
    // Ref and test it at each event instead of capturing this.
    engine::Ref<GameWorld> self(this);
    listener->onDown = [self](const UIEventListener::Arguments& list) {
        if (GameWorld* world = self.get()) world->onMouseDown(list);
    };
    listener->onUp = [self](const UIEventListener::Arguments& list) {
        if (GameWorld* world = self.get()) world->onMouseUp(list);
    };
}

void GameWorld::onMouseDown(const UIEventListener::Arguments&) {
    onMapPress(nullptr, true);
}

void GameWorld::onMouseUp(const UIEventListener::Arguments&) {
    onMapPress(nullptr, false);
    // A development shortcut: the middle button shows more of the scene.
    if (!engine::Application::isDesktopEditor() || GlobalVar::MapEditMode ||
        !engine::Input::getMouseButtonUp(2))
        return;
    PlayerData& player = PlayerData::getInstance();
    for (std::int32_t setting : kEditorClearedSettings) player.setSettingState(setting, false);
    player.setLimitPlayer(kEditorPlayerLimit);
    ThingUtil::instance().hideParticls();
    ThingUtil::instance().updateShieldState();
}

void GameWorld::onMapPress(engine::GameObject*, bool state) {
    if (!hero()) return;
    const engine::Vector2 pointer = engine::Input::mousePosition();
    if (state) {
        startPressX = pointer.x;
        startPressY = pointer.y;
        return;
    }
    // Only the vertical distance counts, and the limit itself is still a tap. Pressed at y 200 and
    // released at 320, d is 120 and the ride goes up; released at 300, d is 100 and onClick()
    // runs.
    const float d = pointer.y - startPressY;
    if (d > kSwipeDistance || d < -kSwipeDistance) {
        MsgUtil::callFunc("ON_PRESS_TO_CHANGE_MOUNT");
        MsgUtil::dispatchToLua({engine::Value("ON_PRESS_TO_CHANGE_MOUNT")});
        if (d > 0) {
            ChangeMountUp();
        } else {
            ChangeMountDown();
        }
        return;
    }
    onClick({});
}

engine::Vector2 GameWorld::screenToMap(engine::Vector2 screen) {
    CameraControl* camera = CameraControl::Instance();
    const engine::Vector2 centre = camera ? camera->camPos : engine::Vector2{};
    const auto w = static_cast<float>(engine::Application::screenWidth());
    const auto h = static_cast<float>(engine::Application::screenHeight());
    const float unit = 4 / GlobalVar::scaleRatio / QOR_MapConfig::DEFAULT_H_HEIGHT;
    // Screen y grows upward and map y downward, so the vertical offset is taken the other way
    // round, and dividing by CAM_SIN allows for the camera's tilt. With a unit of 0.01, a screen
    // of 800 by 600 and a sine of 0.5, the point (500, 200) lies 1 to the right of the centre and
    // (300 - 200) * 0.01 / 0.5 = 2 further down, before CAM_DIFF_Z is added.
    return {centre.x + (screen.x - w / 2) * unit,
            static_cast<float>(centre.y + QOR_MapConfig::CAM_DIFF_Z +
                               (h / 2 - screen.y) * unit / QOR_MapConfig::CAM_SIN)};
}

void GameWorld::onClick(const UIEventListener::Arguments&) {
    if (GlobalVar::MapEditMode &&
        (engine::Input::getMouseButtonUp(0) || engine::Input::getMouseButtonUp(2)))
        return;
    if (GlobalVar::isArenaFighting || !hero()) return;
    AppFacade::getInstance().sendNotification("PLAYER_OPERATE");
    // The battle branch comes before roleCanMove(), so a tap can still pick a target or stop the
    // battle while the hero cannot walk.
    if (GlobalVar::hooking) {
        OnClickForHooking();
        return;
    }
    if (!tp->roleCanMove()) return;
    std::shared_ptr<ThingData> thing = pickedThing();
    // A tap on the hero itself counts as a tap on the ground beneath it.
    if (thing && thing->roleId != GlobalVar::roleId) {
        onThingTap(*thing);
        return;
    }
    groundTap();
}

// The shared pointer keeps the record alive for the length of the tap, even if a handler removes
// the entity.
std::shared_ptr<ThingData> GameWorld::pickedThing() {
    const engine::Vector2 pointer = engine::Input::mousePosition();
    const ThingUtil::Entity picked = ThingUtil::instance().onMouseDown({pointer.x, pointer.y, 0});
    return picked ? picked->data() : nullptr;
}

void GameWorld::showHeadHp(std::int64_t roleId, bool show) {
    const ThingUtil::Entity thing = ThingUtil::instance().getThingById(roleId);
    // An entity whose record is not an AnData has no hp to show and is left alone, as is an id
    // that finds no entity.
    auto* fighter = thing ? dynamic_cast<AnData*>(thing->data().get()) : nullptr;
    if (!fighter) return;
    thing->settitletext(show);
    thing->setHpBarState(show);
    if (show) thing->updateLife(fighter->hp(), fighter->maxHp());
}

void GameWorld::sceneObjectTap(ThingData& thing) {
    auto* object = dynamic_cast<SceneObjData*>(&thing);
    if (!object) return;
    if (object->subType == ActorSceneObjType::eDrop) {
        HookControl::Instance().setCurTarget(thing.roleId);
        tp->moveTo(ThingUtil::instance().getThingById(thing.roleId).get(), nullptr);
    } else if (object->subType == ActorSceneObjType::eCollect) {
        MsgUtil::dispatchToLua({engine::Value("CLICK_COLLECT_ITEM"), engine::Value(thing.CharId()),
                                text(thing.cid()), engine::Value(GlobalVar::hooking)});
    }
}

// After NPCs, COLLECT things and scene objects, collectable monsters and unlisted kinds are walked
// to; what remains, players and ordinary monsters, is selected. A new AnKind therefore falls into
// the walking branch unless it gets its own test.
void GameWorld::onThingTap(ThingData& thing) {
    const std::int32_t kind = thing.kind;
    if (kind == AnKind::NPC) {
        HookControl::Instance().setCurTarget(thing.roleId);
        MsgUtil::dispatchToLua({engine::Value("ON_CLICK_NPC"), engine::Value(thing.scene_id),
                                engine::Value(std::to_string(thing.roleId))});
    } else if (kind == AnKind::COLLECT) {
        MsgUtil::dispatchToLua({engine::Value("COLLECT_TARGET"), engine::Value(thing.scene_id),
                                engine::Value(thing.roleId)});
    } else if (kind == AnKind::SCENE_OBJ) {
        sceneObjectTap(thing);
    } else if ((kind == AnKind::MONSTER && thing.isCollect()) ||
               (kind != AnKind::MONSTER && kind != AnKind::PLAYER)) {
        tp->moveTo(ThingUtil::instance().getThingById(thing.roleId).get(), nullptr);
    } else {
        select(thing);
    }
}

void GameWorld::select(ThingData& thing) {
    // The old target's bar is hidden before the new one is shown, so tapping the same target again
    // leaves its bar visible.
    const std::int64_t selected = PlayerData::getInstance().selectedId();
    if (selected != 0) showHeadHp(selected, false);
    HookControl::Instance().setCurTarget(thing.roleId);
    showTarget(thing);
}

void GameWorld::showTarget(ThingData& thing) {
    showHeadHp(thing.roleId, true);
    auto* fighter = dynamic_cast<AnData*>(&thing);
    MsgUtil::dispatchToLua(
        {engine::Value("ON_MONSTER_HP"), engine::Value(fighter ? fighter->hp() : 0),
         engine::Value(fighter ? fighter->maxHp() : 0), engine::Value(thing.kind),
         text(thing.cid()), engine::Value(0), engine::Value(thing.roleId), text(thing.nickname()),
         engine::Value(thing.gender), engine::Value(thing.lvl())});
}

void GameWorld::groundTap() {
    const engine::Vector2 point = screenToMap(engine::Input::mousePosition());
    // A point outside the grid ends the tap before any event, marker or change of target.
    if (!MapUtil::getCellByPos(point)) return;
    MsgUtil::dispatchToLua({engine::Value("ON_WORLD_REMOVE")});
    QOR_EffectManager::getInstance().mouseEffect(point);
    HookControl& hook = HookControl::Instance();
    hook.setWalkTarget(record().scene_id, point.x, point.y, 0, 0, 0);
    tp->moveTo(point, nullptr);
    hook.setCurTarget(0);
}

bool GameWorld::OnClickForHooking() {
    std::shared_ptr<ThingData> thing = pickedThing();
    HookControl& hook = HookControl::Instance();
    if (!thing || thing->roleId == GlobalVar::roleId) {
        // A tap at 10.0 is stored; one at 10.3 is only 0.3 later, not above 0.5, and stops the
        // battle. The initial -1 keeps the very first tap from counting as a second one, since
        // even at time 0 the difference is 1.
        const auto now = static_cast<float>(engine::Time::time());
        if (now - lastClickTime > kDoubleTapTime) {
            lastClickTime = now;
        } else {
            hook.Stop();
        }
        hook.setCurTarget(0);
        return false;
    }
    const std::int32_t kind = thing->kind;
    if (kind == AnKind::SCENE_OBJ) {
        sceneObjectTap(*thing);
        return false;
    }
    // During the battle these things are ignored, where onThingTap() would send the hero walking
    // to them.
    if ((kind == AnKind::MONSTER && thing->isCollect()) ||
        (kind != AnKind::MONSTER && kind != AnKind::PLAYER))
        return false;
    PlayerData& player = PlayerData::getInstance();
    // The ordinary and the battle selection can differ, so both bars are hidden before either
    // target is set anew.
    if (player.selectedId() != 0) showHeadHp(player.selectedId(), false);
    if (player.HookSelectedId != 0) showHeadHp(player.HookSelectedId, false);
    hook.SetHookCurTarget(thing->roleId);
    // The id is read back from HookSelectedId after SetHookCurTarget(), so the ordinary selection
    // follows whatever that call left there; in the other order the previous id would be used.
    hook.setCurTarget(player.HookSelectedId);
    showTarget(*thing);
    return true;
}

bool GameWorld::rideAllowed(bool checkFight) const {
    const RoleData& data = record();
    if (data.map_swim_state == 1 || data.map_force_state == 1 || data.map_jump_state == 1)
        return false;
    // The fight state counts only on request: a swipe up passes true and a swipe down false, so
    // the hero can get off its ride during a fight.
    return !checkFight || data.fight_state != 1;
}

// This is a request to the server, so code after it must not count on getRideState() having
// changed.
void GameWorld::rideTo(std::int32_t id) {
    tp->SetMountId2Server(id);
}

void GameWorld::ChangeMountUp() {
    if (!hero() || !rideAllowed(true)) return;
    // With a mountId of 7 and a swordId of 9, state 0 asks for 7, state 1 for 9, and states 2 and
    // 4 for 0. Without a mount, state 0 goes straight to the sword; with neither id, nothing is
    // sent. Other states are ignored.
    switch (static_cast<std::int32_t>(tp->getRideState())) {
        case 0:
            if (GlobalVar::mountId != 0) {
                rideTo(GlobalVar::mountId);
            } else if (GlobalVar::swordId != 0) {
                rideTo(GlobalVar::swordId);
            }
            break;
        case 1:
            rideTo(GlobalVar::swordId != 0 ? GlobalVar::swordId : 0);
            break;
        case 2:
        case 4:
            rideTo(0);
            break;
        default:
            break;
    }
}

void GameWorld::ChangeMountDown() {
    if (!hero() || !rideAllowed(false)) return;
    const auto ride = static_cast<std::int32_t>(tp->getRideState());
    // States 1 and 2 are left by asking for 0, while state 4 does not react to this direction. In
    // state 0 the seat needs a level at or above getSitLv(); an equal level is enough.
    if (ride == 1 || ride == 2) {
        rideTo(0);
    } else if (ride == 0 && record().lvl() >= PlayerData::getSitLv()) {
        UIInterface::instance().RideSeat();
    }
}

void GameWorld::moveTo(engine::Vector2 target) {
    if (RolePlayer* player = hero()) player->moveTo(target, nullptr);
}

void GameWorld::handleJoyRequests() {
    if (!GlobalVar::isJoyStickAvailable) return;
    // The stick's y is negated because map y grows downward, as in screenToMap().
    if (RolePlayer* player = hero()) player->joyRun(JoyStick::StickPos.x, -JoyStick::StickPos.y);
}
