#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "core/QOR_FrameTimeItem.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

// Starts the motion of floating texts (number rows and skill-name sprites) in one of five
// styles, keeps them facing the camera and gives their pieces back to the pools once their
// lifetime, in real time, is over. Main thread only.
class QOR_TextTweenEffect {
  public:
    struct HeadTextStruct {
        bool isInit = true;
        std::int64_t id = 0;
        // Real time at which the text ends.
        float endTime = 0;
        engine::Ref<engine::Component> numberEff;
    };

    static inline std::int32_t s_id = 0;

    QOR_TextTweenEffect();
    QOR_TextTweenEffect(const QOR_TextTweenEffect&) = delete;
    QOR_TextTweenEffect& operator=(const QOR_TextTweenEffect&) = delete;

    // point: the entity's map position; offset: the direction and distance the text flies.
    void beginTween(engine::Vector2 point, engine::Component* numImg, engine::Vector3 offset,
                    int effectType);
    void onMove();
    // Ends every text at once and stops the task.
    void destroy();
    void addTextStruct(std::int64_t tId, float tFrameCount, engine::Component* tEffect);

    // Each places the text and adds its steps; the result is the text's lifetime in seconds.
    float buildEffectType1(engine::Component* numImg, engine::Vector2 point,
                           engine::Vector3 offset);
    float buildEffectType2(engine::Component* numImg, engine::Vector2 point,
                           engine::Vector3 offset);
    float buildEffectType3(engine::Component* numImg, engine::Vector2 point,
                           engine::Vector3 offset);
    float buildEffectType4(engine::Component* numImg, engine::Vector2 point);
    float buildEffectType5(engine::Component* numImg, engine::Vector2 point);

    float lastTime = 0;
    std::vector<HeadTextStruct> proList;

  private:
    QOR_FrameTimeItem::OnTick0 task();
    // The pieces back to their pools, parked where they are.
    static void finish(engine::Component* text);
    float height();

    std::mt19937 random_;
};
