#include "script/ScriptTypes.h"
#include "world/AudioManager.h"
#include "world/MapData.h"
#include "world/MapUtil.h"

namespace ScriptTypes {
namespace {

void declareMapUtil(engine::TypeRegistry& r) {
    using M = MapUtil;
    r.declare<MapUtil>("MapUtil")
        .field("mapData", &M::mapData)
        .method("getCellPoint", &M::getCellPoint)
        .method("getPixelPoint", &M::getPixelPoint)
        .method("getCenterPixelPoint", &M::getCenterPixelPoint)
        .method("getPointValue", &M::getPointValue)
        .method("canWalk", &M::canWalk)
        .method("getAreaType", &M::getAreaType)
        .method("CanWalkThePath", &M::CanWalkThePath)
        .method("getNearest", &M::getNearest)
        .method("getJumpPoint", &M::getJumpPoint)
        .method("getNearestPixPoint", &M::getNearestPixPoint)
        .method("findNearCanWalkPoint", &M::findNearCanWalkPoint)
        .method("getCopyType", &M::getCopyType)
        .method("getLoadingStates", &M::getLoadingStates)
        .method("getNeverFlyShoe", &M::getNeverFlyShoe)
        .method("getNeverSameJump", &M::getNeverSameJump)
        .method("getNoRevive", &M::getNoRevive)
        .method("findMonsterBornPoint", &M::findMonsterBornPoint)
        .method("heroScene", &M::heroScene)
        .method("heroPosition", &M::heroPosition);
    r.declare<MapData>("MapData");
}

void declareAudio(engine::TypeRegistry& r) {
    using A = AudioManager;
    r.declare<AudioManager>("AudioManager")
        .method("play", overload<void(const std::string&)>(&A::play))
        .method("play", overload<void(const std::string&, const std::string&)>(&A::play))
        .method("playForReset", &A::playForReset)
        .method("stop", &A::stop)
        .method("isPlaying", &A::isPlaying)
        .method("isOwnerPlaying", &A::isOwnerPlaying)
        .method("allMusicDownTo", &A::allMusicDownTo)
        .method("muteAllMusic", &A::muteAllMusic)
        .method("playAllMusic", &A::playAllMusic)
        .method("muteAllMusicByFadeIn", &A::muteAllMusicByFadeIn)
        .method("muteAllMusicByFadeOut", &A::muteAllMusicByFadeOut)
        .method("resetMosicVolumn", &A::resetMosicVolumn)
        .method("msgHandler", &A::msgHandler)
        .method("msgOver", &A::msgOver)
        .method("init", &A::init)
        .method("dispose", &A::dispose)
        .method("removeAllSound", &A::removeAllSound)
        .method("playSceneSound", &A::playSceneSound)
        .field("isPlayingVioce", &A::isPlayingVioce);
}

}  // namespace

void declareWorld(engine::TypeRegistry& registry) {
    declareMapUtil(registry);
    declareAudio(registry);
}

}  // namespace ScriptTypes
