#pragma once

#include <optional>
#include <vector>

#include "core/QOR_FrameTimeItem.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Ref.h"

namespace engine {
class GameObject;
}

// One timed step of an animated object: targets, and the values it starts from.
struct QOR_TweenStateStruct {
    float time = 0;
    // Seconds from the record's start time until the step begins.
    float delay = 0;
    bool setStart = false;
    std::optional<engine::Vector3> targetPos;
    std::optional<engine::Quaternion> targetRot;
    std::optional<engine::Vector3> targetScale;
    std::optional<engine::Vector3> startPos;
    std::optional<engine::Quaternion> startRot;
    std::optional<engine::Vector3> startScale;
    // Present: the step fades the object's child sprites out.
    std::optional<bool> targetaphla;
};

// The steps of one animated object.
struct QOR_TweenStruct {
    engine::Ref<engine::GameObject> go;
    // Game time of the record's creation; every step's delay counts from it.
    float startTime = 0;
    std::vector<QOR_TweenStateStruct> states;
};

// Moves, scales and fades scene objects through timed steps, on game time, from one task on the
// frame timer "default". Positions, rotations and scales are local. Main thread only.
class QOR_TweenUtil {
  public:
    // A step without any target is ignored.
    static void addTween(engine::GameObject* go, float time, float delay,
                         std::optional<engine::Vector3> targetPos,
                         std::optional<engine::Quaternion> targetRot,
                         std::optional<engine::Vector3> targetScale,
                         std::optional<bool> targetaphla);
    static void addTransTween(engine::GameObject* go, float time, float delay,
                              engine::Vector3 targetPos);
    // Drops the object's unfinished steps; it stays where it is.
    static void stop(engine::GameObject* go);
    // The index of the object's record in list, or -1.
    static int getTweenStruct(engine::GameObject* go);
    static void onEnterFrame();
    static void stopEnterFrame();
    static void dispose();

    static inline bool isRunning = false;
    static inline std::vector<QOR_TweenStruct> list;

  private:
    static QOR_FrameTimeItem::OnTick0 task();
    // Advances one step; true once it has finished.
    static bool advance(engine::GameObject& go, QOR_TweenStateStruct& step, float elapsed);
};
