/*
 * Condenses the state of the loader, the hero and the message dispatch into a yes or no and a line
 * of text. Both entry points query that state anew on each call and cope with a missing loader or
 * hero.
 */
#include "app/RoadReport.h"

#include "core/GameLoader.h"
#include "core/GlobalVar.h"
#include "engine/scene/SceneManager.h"
#include "entities/RolePlayer.h"
#include "entities/core/ThingUtil.h"
#include "entities/records/ThingData.h"
#include "net/NetworkManager.h"

namespace {

// std::to_string writes six decimals: 12.5 goes from "12.500000" to "12.5", and 100 from
// "100.000000" through "100." to "100". The point keeps the trimming away from zeros of the whole
// part.
std::string number(float value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}

}  // namespace

bool RoadReport::mainSceneRunning() {
    GameLoader* loader = GameLoader::Instance();
    return loader && loader->LoadState() == eFinished && RolePlayer::hero() &&
           !GlobalVar::isMapLoading && !NetworkManager::DisableDispatch();
}

std::string RoadReport::summary() {
    GameLoader* loader = GameLoader::Instance();
    std::string state = "scene \"" + engine::SceneManager::activeSceneName() + "\", loader state " +
                        (loader ? std::to_string(int(loader->LoadState())) : std::string("none"));
    RolePlayer* hero = RolePlayer::hero();
    if (!hero || !hero->data()) return state;
    const std::int64_t heroId = hero->data()->roleId;
    std::size_t others = 0;
    // The comparison adds 1 for an id other than the hero's, so the count holds whether or not the
    // hero is listed.
    for (const auto& [id, thing] : ThingUtil::instance().getAllThings()) others += id != heroId;
    engine::Vector2 at = hero->currentPoint();
    return state + ", hero " + std::to_string(heroId) + " in scene " +
           std::to_string(GlobalVar::sceneId) + " at (" + number(at.x) + ", " + number(at.y) +
           "), " + std::to_string(others) + " other entities";
}
