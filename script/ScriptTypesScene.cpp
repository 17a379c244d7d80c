/*
 * Makes the game world, map drawing, scene effect items and log recorder available to scripts in a
 * single registration function. GameWorld and OutLog are declared with engine::Component as their
 * base, while MapDraw and ScenesEffectItem name no base.
 */
#include "core/OutLog.h"
#include "engine/lua/LuaFunctionTraits.h"
#include "engine/scene/RefTraits.h"
#include "script/ScriptTypes.h"
#include "world/GameWorld.h"
#include "world/MapDraw.h"
#include "world/ScenesEffectItem.h"

namespace ScriptTypes {

// The scene's world, its map drawing, the ambient effect items and the log recorder.
void declareScene(engine::TypeRegistry& r) {
    using G = GameWorld;
    // The current scene can be reached in two ways, through the GetCurSceneId method and the
    // currSceneId field. Because currSceneId, lastSceneId and isFirstEnter are bound as plain
    // fields, access to them does not pass through changeScene.
    r.declare<GameWorld>("GameWorld")
        .base<engine::Component>()
        .constant("CAMERA_SIZE", G::CAMERA_SIZE)
        .method("GetCurSceneId", &G::GetCurSceneId)
        .method("changeScene", &G::changeScene)
        .method("setThingContainerActive", &G::setThingContainerActive)
        .method("ChangeMountUp", &G::ChangeMountUp)
        .method("ChangeMountDown", &G::ChangeMountDown)
        .method("moveTo", &G::moveTo)
        .method("screenToMap", &G::screenToMap)
        .field("_mapDraw", &G::_mapDraw)
        .field("currSceneId", &G::currSceneId)
        .field("lastSceneId", &G::lastSceneId)
        .field("isFirstEnter", &G::isFirstEnter);
    using M = MapDraw;
    // real_id is a method and _mapId a field, so a script calls the first and reads the second.
    r.declare<MapDraw>("MapDraw")
        .method("setParent", &M::setParent)
        .method("loadMap", &M::loadMap)
        .method("updateView", &M::updateView)
        .method("dispose", &M::dispose)
        .method("clearRes", &M::clearRes)
        .method("real_id", &M::real_id)
        .field("_mapId", &M::_mapId)
        .field("isTransparent", &M::isTransparent)
        .field("minPath", &M::minPath)
        .field("mptPath", &M::mptPath)
        .field("skyPath", &M::skyPath)
        .field("prefix", &M::prefix);
    using E = ScenesEffectItem;
    // Distroy is the exact name scripts must use. Correcting the spelling in the string alone
    // would compile, yet break scripts that call the old name.
    r.declare<ScenesEffectItem>("ScenesEffectItem")
        .method("Generate", &E::Generate)
        .method("Distroy", &E::Distroy)
        .method("ClearRes", &E::ClearRes)
        .property("path", &E::path)
        .field("gameObject", &E::gameObject)
        .field("id", &E::id)
        .field("group", &E::group)
        .field("category", &E::category)
        .field("resourceName", &E::resourceName)
        .field("isReset", &E::isReset);
    // The two switches and mWriteTxt are bound as data members, so a script reaches them without
    // going through a method of OutLog.
    r.declare<OutLog>("OutLog")
        .base<engine::Component>()
        .field("isNotPrintAndRecord", &OutLog::isNotPrintAndRecord)
        .field("isCanWriteFile", &OutLog::isCanWriteFile)
        .field("mWriteTxt", &OutLog::mWriteTxt)
        .method("Log", &OutLog::Log)
        .method("forceUpdate", &OutLog::forceUpdate)
        .method("listenErrorAndWriteToFile", &OutLog::listenErrorAndWriteToFile);
}

}  // namespace ScriptTypes
