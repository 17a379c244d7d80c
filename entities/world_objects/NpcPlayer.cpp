/*
 * Loads a character's body by view range alone and gives its model resource back on disposal.
 */
#include "entities/world_objects/NpcPlayer.h"

#include <optional>
#include <string>

#include "combat/effects/QOR_PlayerEffect.h"
#include "entities/records/ThingData.h"
#include "resources/LoadManager.h"
#include "resources/UrlManager.h"
#include "world/QOR_SceneRange.h"

NpcPlayer::~NpcPlayer() {
    NpcPlayer::dispose();
}

void NpcPlayer::checkLoadRes() {
    if (loadState != 0) return;
    if (!QOR_SceneRange::isInSettingView(_currentPoint.x, _currentPoint.y)) return;
    loadBody();
}

void NpcPlayer::dispose() {
    if (disposed()) return;
    AnimalPlayer::dispose();
    // The path needs the record's model name and category, so without a record nothing is
    // released.
    if (!_data) return;
    LoadManager::getInstance().removeResource(
        UrlManager::ModelPath(_data->srcCid().value_or(""), _data->category().value_or("")));
}

void NpcPlayer::SetTaskState(std::int32_t state) {
    std::optional<std::string> marker;
    if (state == 1) marker = kMarkerNew;
    if (state == 2) marker = kMarkerDone;
    // Called without a marker too, which is how any other state takes an earlier one away.
    addHangerEffect(QOR_PlayerEffect::NPC_EFFECT, marker);
}
