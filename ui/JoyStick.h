#pragma once

#include "core/ComponentSingleton.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Ref.h"
#include "ui/UIEventListener.h"

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine

// The on-screen joystick: a press in its area puts the pad under the finger and the knob follows
// the finger within a fixed travel; W, A, S and D steer it too. StickPos is the knob's offset.
class JoyStick : public ComponentSingleton<JoyStick> {
  public:
    // Beyond the knob's half height the knob may travel this much further.
    static constexpr float kExtraTravel = 20;

    // The knob's offset from the pad's centre in UI units, y upwards.
    static inline engine::Vector2 StickPos;

    void resetPos();
    void fixStickPos(engine::Vector2 screen);
    void Direction(engine::Vector2 p);
    void onMouseDownArea(const UIEventListener::Arguments& list);
    void onMouseUpArea(const UIEventListener::Arguments& list);
    void onMouseDragLunPan(const UIEventListener::Arguments& list);
    // Moves the knob to the pointer of a down event's arguments; nothing wires it.
    void onMouseDownLunPan(const UIEventListener::Arguments& list);

    engine::Ref<engine::GameObject> area;
    engine::Ref<engine::RectTransform> rtArea;
    engine::Ref<engine::RectTransform> rtLunPan;
    engine::Ref<engine::RectTransform> rtStick;
    engine::Ref<engine::RectTransform> rtDirect;
    engine::Ref<engine::GameObject> rtDirectobj;
    engine::Vector3 defaultLocalPos;
    float stickRadium = 0;
    bool isMouseDrag = false;
    float x = 0;
    float y = 0;
    engine::Vector2 v;

  protected:
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void Update() override;
    static void worldRemove();
    // A screen point in the local space of a rectangle through the layer root's UI camera.
    static bool toLocal(const engine::RectTransform& rect, engine::Vector2 screen,
                        engine::Vector2& local);
};
