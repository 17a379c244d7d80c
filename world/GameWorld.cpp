#include "world/GameWorld.h"

#include "core/GlobalVar.h"
#include "core/QOR_ContainerUtil.h"
#include "core/QOR_FrameTimer.h"
#include "core/QOR_FrameTimerManager.h"
#include "engine/core/Log.h"
#include "net/NetworkManager.h"
#include "ui/LoadingScreen.h"

void GameWorld::init() {
    if (inited) {
        engine::Log::info("不要重复初始化");
        return;
    }
    inited = true;
    GlobalVar::gameWorld = engine::Ref<GameWorld>(this);
    QOR_ContainerUtil::clearAll();
    QOR_FrameTimerManager::getInstance("default")->add(
        "handleJoyRequests", 1, 0,
        QOR_FrameTimeItem::OnTick0::bind(this, &GameWorld::handleJoyRequests));
}

void GameWorld::changeScene(std::int32_t mapId, bool) {
    GlobalVar::isMapLoading = true;
    sceneId = mapId;
    ++changeCount;
    if (auto* screen = LoadingScreen::getInstance()) screen->show(1, 0, 0);
}

void GameWorld::landToMap() {
    GlobalVar::isMapLoading = false;
    NetworkManager::DisableDispatch(false);
}

std::int32_t GameWorld::GetCurSceneId() {
    auto* world = GlobalVar::gameWorld.get();
    return world ? world->sceneId : 0;
}
