/*
 * Turns the identifier of a raw logic packet into readable text, by name where one is known.
 */
#include "net/Logic2CltProtocol.h"

#include <array>
#include <string_view>

std::string Logic2CltProtocolName(std::uint16_t id) {
    // A name's position is its enum value, so the order must match Logic2CltProtocol: 5 gives
    // eSetPos, while 25 falls through to the text 25.
    static constexpr std::array<std::string_view, 25> names = {
        "eMoveBegin",       "eMoveEnd",          "eChangePath",        "eStopMove",
        "eChangeDirction",  "eSetPos",           "eCreateStaticActor", "eCreateMovingActor",
        "eDestroyActor",    "eActorDesc",        "eReadyForRun",       "eSyncDataEnd",
        "eBattleCmd",       "eAbility",          "eUpdateDesc",        "ePlayerExtDesc",
        "eFighterExtDesc",  "eSyncSelfGlobalId", "eRemoteLineMove",    "eSceneObjExtDesc",
        "eFollowerExtDesc", "eAdvancedSkill",    "eHighestHateId",     "eQiPao",
        "eExtraHp"};
    if (id < names.size()) return std::string(names[id]);
    return std::to_string(id);
}
