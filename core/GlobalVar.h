/*
 * Holds process-wide state as static fields generated from one macro list. The declarations here
 * and reset() both expand that list, so type, name and initial value are stated once. The listed
 * fields are public and a write to them notifies nobody, while the movement lock and the tick
 * clock sit behind accessors because setting them takes more than one store. Two kinds of time are
 * kept apart: seconds since start-up, where -1 marks sendHeartTime and the socket pair as unset,
 * and calendar seconds built from time1970 and ServerTimeDiff.
 */
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Vector2.h"
#include "engine/scene/Ref.h"
#include "engine/time/DateTime.h"
#include "engine/time/WallClock.h"

// Declared only by name, since the fields hold these types through engine::Ref; users of the
// objects include the full headers themselves.
class GameWorld;
class MapDraw;
class ThingContainer;
namespace engine {
class GameObject;
}

// The game's global variables: field, type and initial value, in declared order. Most of them
// are also the scripts' to read and write.
#define GLOBALVAR_FIELDS(X)                                             \
    X(float, frameStartTime, 0)                                         \
    X(engine::Ref<GameWorld>, gameWorld, {})                            \
    X(bool, hooking, false)                                             \
    X(bool, isDramaing, false)                                          \
    X(bool, isFullWindow, false)                                        \
    X(bool, isMapLoading, false)                                        \
    X(bool, isMovingCam, false)                                         \
    X(bool, isSnatching, false)                                         \
    X(bool, isMaxInSnatching, false)                                    \
    X(bool, isArenaFighting, false)                                     \
    X(bool, isKillBattleFighting, false)                                \
    X(bool, defaultHideSmallTing, false)                                \
    X(float, loginTime, 0)                                              \
    X(engine::Ref<MapDraw>, map, {})                                    \
    X(std::int32_t, mapEnter, 0)                                        \
    X(std::int32_t, menuState, 0)                                       \
    X(std::int32_t, reconnect, 0)                                       \
    X(std::int64_t, roleId, 0)                                          \
    X(float, scaleRatio, 1)                                             \
    X(float, sendHeartTime, -1)                                         \
    X(bool, showBackBtn, false)                                         \
    X(float, socket_send_time, -1)                                      \
    X(float, socket_time, -1)                                           \
    X(engine::Ref<ThingContainer>, thingContainer, {})                  \
    X(engine::DateTime, time1970, engine::WallClock::localEpoch())      \
    X(bool, walking, false)                                             \
    X(bool, jumping, false)                                             \
    X(bool, fighting, false)                                            \
    X(bool, MapEditMode, false)                                         \
    X(bool, useSimpleShadow, true)                                      \
    X(std::int32_t, duplicateId, 0)                                     \
    X(std::int32_t, sceneId, 0)                                         \
    X(engine::Ref<engine::GameObject>, BagBtnGo, {})                    \
    X(bool, isJoyStickAvailable, false)                                 \
    X(float, tempNpcPosScale, 0.01f)                                    \
    X(bool, isAppQuitting, false)                                       \
    X(std::int32_t, PLCount, 0)                                         \
    X(bool, IsSwordsmanSkillReady, false)                               \
    X(bool, IsSwordsmanSkillHook, false)                                \
    X(std::int32_t, mountId, 0)                                         \
    X(std::int32_t, swordId, 0)                                         \
    X(std::int32_t, seatId, 0)                                          \
    X(std::int64_t, m_CollectingId, -1)                                 \
    X(engine::Vector2, cameraLookAtOffset, (engine::Vector2{0, -1.7f})) \
    X(bool, m_IsIpApiLoaded, false)                                     \
    X(std::int64_t, ServerTimeDiff, 0)

// Process-wide game state: world objects, the hero's ids, activity flags, the server clock
// offset and the socket response time. Main thread only.
class GlobalVar {
  public:
// The entry for scaleRatio, for example, becomes "static inline float scaleRatio = 1;", one
// variable shared by every source file. An initial value with a comma of its own needs
// parentheses, as cameraLookAtOffset has, because braces do not stop the preprocessor from
// splitting it. time1970 is no constant: localEpoch() runs during static initialisation and again
// in reset().
#define GLOBALVAR_DECLARE(type, name, initial) static inline type name = initial;
    GLOBALVAR_FIELDS(GLOBALVAR_DECLARE)
#undef GLOBALVAR_DECLARE

    static constexpr int BUTTON_HEIGHT = 50;
    static constexpr int BUTTON_WIDTH = 104;
    static constexpr int DEFAULT_BUTTON_HEIGHT = 60;
    static constexpr int DEFAULT_BUTTON_WIDTH = 125;
    static constexpr int MAP_WIN_HEIGHT = 640;
    static constexpr int MAP_WIN_WIDTH = 1136;
    static constexpr int WIN_HEIGHT = 535;
    static constexpr int WIN_WIDTH = 974;
    static constexpr int seatStartId = 4000;
    static constexpr int flyingSwordStartId = 10000;

    // Reading has no side effect. Outside code can write only through the overload below, so it
    // cannot set the lock and leave the walk running.
    static bool lockMove() {
        return _lockMove;
    }
    // Locking also stops the automatic walk with its target cleared.
    static void lockMove(bool value);
    // Whole seconds since the last write, added to the value written.
    static std::int64_t cur_tick();
    // Stores the value together with the current real time; cur_tick() is right only while the two
    // belong to the same write.
    static void cur_tick(std::int64_t value);
    // Unix seconds less the device zone's offset on 1 January 1970.
    static std::int64_t localTime();
    // The offset is in seconds and may be negative: a localTime() of 1000 with ServerTimeDiff at
    // -5 gives 995. While the offset is 0 this equals localTime().
    static std::int64_t serverTime() {
        return localTime() + ServerTimeDiff;
    }
    // Worked out on each call from the two flags, so there is no third flag to keep in step.
    static bool showHookPanel() {
        return hooking || walking;
    }

    // Socket response time measured by the scripts.
    static void setSendTime();
    // Uses up the send stamp: sent at 10.0 s and received at 10.25 s gives 0.25, and the stamp
    // returns to -1. A second receive without a new send changes nothing.
    static void setReciveTime();
    // -1 until the first send and receive pair is complete. A new send leaves the previous result
    // readable until its answer comes.
    static float getSocketTime() {
        return socket_time;
    }

    // Every field back to its initial value (tests).
    static void reset();

  private:
    // With this and _setTime both 0, cur_tick() before any write counts whole seconds since
    // start-up.
    static inline std::int64_t _cutTick = 0;
    static inline float _setTime = 0;
    static inline bool _lockMove = false;
};
