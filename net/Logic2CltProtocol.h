#pragma once

#include <cstdint>
#include <string>

// First 16 bits of a raw packet from the game logic.
enum class Logic2CltProtocol : std::uint16_t {
    eMoveBegin = 0,
    eMoveEnd = 1,
    eChangePath = 2,
    eStopMove = 3,
    eChangeDirction = 4,
    eSetPos = 5,
    eCreateStaticActor = 6,
    eCreateMovingActor = 7,
    eDestroyActor = 8,
    eActorDesc = 9,
    eReadyForRun = 10,
    eSyncDataEnd = 11,
    eBattleCmd = 12,
    eAbility = 13,
    eUpdateDesc = 14,
    ePlayerExtDesc = 15,
    eFighterExtDesc = 16,
    eSyncSelfGlobalId = 17,
    eRemoteLineMove = 18,
    eSceneObjExtDesc = 19,
    eFollowerExtDesc = 20,
    eAdvancedSkill = 21,
    eHighestHateId = 22,
    eQiPao = 23,
    eExtraHp = 24,
};

// The enumerator's name, or the number for an identifier without one.
std::string Logic2CltProtocolName(std::uint16_t id);
