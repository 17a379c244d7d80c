/*
 * Turns touches or the W, A, S and D keys into a knob offset that is published in the static
 * StickPos. Awake finds the parts by path and routes the area's down, up and drag events here. A
 * press moves the pad, a drag moves the knob through fixStickPos, and a release puts everything
 * back. Update handles the keys, and isMouseDrag keeps it from overwriting the offset while a
 * finger is down.
 */
#include "ui/JoyStick.h"

#include <cmath>

#include "core/GlobalVar.h"
#include "core/MsgUtil.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "ui/SwipeHelpers.h"
#include "ui/ViewTree.h"

namespace {

const engine::ComponentRegistration<JoyStick> registration(engine::ComponentModule::MainGame,
                                                           "JoyStick");

// 180 / pi as the arrow has always turned by.
constexpr float kDegrees = 57.2957763671875f;

// Gives null for a missing root or path, so a layout without some part leaves that reference
// empty.
engine::RectTransform* rectOf(engine::Transform* root, const char* path) {
    engine::Transform* found = root ? root->find(path) : nullptr;
    return found ? engine::RectTransform::of(found->gameObject()) : nullptr;
}

}  // namespace

void JoyStick::Awake() {
    engine::RectTransform* areaRect = rectOf(transform(), "Area");
    rtArea = engine::Ref<engine::RectTransform>(areaRect);
    rtLunPan = engine::Ref<engine::RectTransform>(rectOf(transform(), "Area/LunPan"));
    rtStick = engine::Ref<engine::RectTransform>(rectOf(transform(), "Area/LunPan/Stick"));
    rtDirect = engine::Ref<engine::RectTransform>(rectOf(transform(), "Area/LunPan/Direction"));
    if (engine::RectTransform* arrow = rtDirect.get())
        rtDirectobj = engine::Ref<engine::GameObject>(arrow->gameObject());
    if (areaRect) {
        area = engine::Ref<engine::GameObject>(areaRect->gameObject());
        UIEventListener* listener = UIEventListener::Get(areaRect->gameObject());
        listener->onDown = [this](const UIEventListener::Arguments& l) { onMouseDownArea(l); };
        listener->onUp = [this](const UIEventListener::Arguments& l) { onMouseUpArea(l); };
        listener->onDrag = [this](const UIEventListener::Arguments& l) { onMouseDragLunPan(l); };
    }
    if (engine::RectTransform* pad = rtLunPan.get()) {
        defaultLocalPos = pad->transform()->localPosition();
        const float knob = rtStick ? rtStick->rect().height : 0;
        // The distance at which the knob's edge meets the pad's edge: a pad of 200 and a knob of
        // 80 give 100 - 40 = 60.
        stickRadium = pad->rect().height * 0.5f - knob * 0.5f;
    }
    GlobalVar::isJoyStickAvailable = true;
}

void JoyStick::OnDisable() {
    // StickPos is static and would otherwise keep the last steering after the joystick is
    // disabled.
    resetPos();
}

void JoyStick::OnDestroy() {
    GlobalVar::isJoyStickAvailable = false;
}

void JoyStick::worldRemove() {
    MsgUtil::callFunc("ON_WORLD_REMOVE");
    MsgUtil::dispatchToLua({engine::Value("ON_WORLD_REMOVE")});
}

bool JoyStick::toLocal(const engine::RectTransform& rect, engine::Vector2 screen,
                       engine::Vector2& local) {
    return engine::RectTransform::screenPointToLocalPointInRectangle(
        rect, screen, ViewTree::layerCamera(), local);
}

void JoyStick::resetPos() {
    if (engine::RectTransform* pad = rtLunPan.get())
        pad->transform()->setLocalPosition(defaultLocalPos);
    if (engine::RectTransform* knob = rtStick.get()) knob->transform()->setLocalPosition({0, 0, 0});
    if (engine::GameObject* arrow = rtDirectobj.get()) {
        arrow->transform()->setLocalEulerAngles({0, 0, 0});
        arrow->setActive(false);
    }
    StickPos = {0, 0};
}

void JoyStick::fixStickPos(engine::Vector2 screen) {
    worldRemove();
    engine::RectTransform* pad = rtLunPan.get();
    engine::RectTransform* knob = rtStick.get();
    engine::Vector2 p;
    if (!pad || !knob || !toLocal(*pad, screen, p)) return;
    // The pad's half height cancels out, leaving the knob's half height plus kExtraTravel: 100 +
    // 20 - 60 = 60 for a pad of 200 and a knob of 80.
    const float travel = pad->rect().height * 0.5f + kExtraTravel - stickRadium;
    // Beyond the travel only the direction of the finger is kept: (90, 120) is 150 long and
    // becomes (36, 48) for a travel of 60.
    if (p.magnitude() > travel) p = p.normalized() * travel;
    knob->transform()->setLocalPosition({p.x, p.y, 0});
    // The centre has no direction, so the arrow and StickPos are left as they were.
    if (p.x == 0 && p.y == 0) return;
    Direction(p);
    StickPos = p;
}

void JoyStick::Direction(engine::Vector2 p) {
    engine::GameObject* arrow = rtDirectobj.get();
    if (!arrow) return;
    arrow->setActive(true);
    // Avoids a division by zero; straight up or down still comes out at practically 90 degrees
    // either way.
    const float px = p.x == 0 ? 1e-8f : p.x;
    // The arrow points up at angle 0. The arctangent covers only half a circle, so the sign of x
    // picks the half: (1, 0) gives -90, (0, 1) gives 0 and (-1, 0) gives 90.
    const float angle = std::atan(p.y / px) * kDegrees + (p.x >= 0 ? -90.0f : 90.0f);
    arrow->transform()->setLocalEulerAngles({0, 0, angle});
}

void JoyStick::onMouseDownArea(const UIEventListener::Arguments& list) {
    // Set before the checks below, so Update leaves the stick alone for the whole press even if
    // the pad cannot be placed.
    isMouseDrag = true;
    const engine::PointerEventData* data = swipe::pointerAt(list, 1);
    engine::RectTransform* areaRect = rtArea.get();
    engine::RectTransform* pad = rtLunPan.get();
    engine::Vector2 point;
    if (!data || !areaRect || !pad || !toLocal(*areaRect, data->position, point)) return;
    // Keeps the whole pad inside the area, taking the pad's half height for both axes. With a half
    // height of 300 and h = 100, a press at y = 250 puts the pad at 200.
    const float h = pad->rect().height * 0.5f;
    const float halfWidth = areaRect->rect().width * 0.5f;
    const float halfHeight = areaRect->rect().height * 0.5f;
    const engine::Vector2 pressed = point;
    if (point.y + h > halfHeight) point.y = halfHeight - h;
    if (point.y - h < -halfHeight) point.y = h - halfHeight;
    if (point.x - h < -halfWidth) point.x = h - halfWidth;
    if (point.x + h > halfWidth) point.x = halfWidth - h;
    pad->transform()->setLocalPosition({point.x, point.y, 0});
    // A pad that was pushed back from the edge no longer has its centre under the finger, so the
    // knob must move to it. The pad is placed first because fixStickPos measures in the pad's own
    // space.
    if (!(point == pressed)) fixStickPos(data->position);
}

void JoyStick::onMouseDragLunPan(const UIEventListener::Arguments& list) {
    if (const engine::PointerEventData* data = swipe::pointerAt(list, 0))
        fixStickPos(data->position);
}

void JoyStick::onMouseDownLunPan(const UIEventListener::Arguments& list) {
    if (const engine::PointerEventData* data = swipe::pointerAt(list, 1))
        fixStickPos(data->position);
}

void JoyStick::onMouseUpArea(const UIEventListener::Arguments&) {
    isMouseDrag = false;
    resetPos();
}

void JoyStick::Update() {
    if (isMouseDrag) return;
    x = 0;
    y = 0;
    // Opposite keys cancel out, and the stick then counts as released.
    if (engine::Input::getKey("W")) y += stickRadium;
    if (engine::Input::getKey("S")) y -= stickRadium;
    if (engine::Input::getKey("A")) x -= stickRadium;
    if (engine::Input::getKey("D")) x += stickRadium;
    v = {x, y};
    if (x != 0 || y != 0) {
        worldRemove();
        if (engine::RectTransform* knob = rtStick.get()) knob->setAnchoredPosition(v);
        Direction(v);
    } else {
        // Runs in each frame without a key or a press, which also hides the arrow after the last
        // key is let go.
        resetPos();
    }
    StickPos = v;
}
