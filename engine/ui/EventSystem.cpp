/*
 * Drives UI input: process turns touches, or the mouse when there are none, into pointer data,
 * raycasts from it and sends press, release, drag and hover events, then keyboard events to the
 * selection. Each pointer's state lives in pointers_ between calls, as a release makes sense only
 * against what the press stored. selectionData_ keeps a copy of the last press for the selection
 * and submit events. Handlers run in the middle of these steps and may change the selection or the
 * drag, so several references are read again after a call.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/platform/Input.h"
#include "engine/render/ActiveList.h"
#include "engine/render/Camera.h"
#include "engine/scene/CopyMap.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/PhysicsRaycaster.h"

namespace engine {

namespace {

constexpr int kMousePointer = -1;
constexpr double kDoubleClickSeconds = 0.3;

float cameraDepth(const RaycastResult& r) {
    // A hit without a camera sorts above those of ordinary cameras, as the overlay is drawn last.
    return r.camera ? r.camera->depth() : 1e9f;
}

// True when a lies in front of b. Camera depth decides first, then UI beats scene objects; scene
// hits go by nearness, UI hits by sorting order and then depth. Distance is not compared between
// UI hits, so a far canvas with order 2 beats a near one with order 1.
bool drawsAbove(const RaycastResult& a, const RaycastResult& b) {
    if (cameraDepth(a) != cameraDepth(b)) return cameraDepth(a) > cameraDepth(b);
    if (a.fromGraphic != b.fromGraphic) return a.fromGraphic;
    if (!a.fromGraphic) return a.distance < b.distance;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    return a.depth > b.depth;
}

std::vector<GameObject*> chainOf(GameObject* object) {
    std::vector<GameObject*> chain;
    for (GameObject* at = object; at;) {
        chain.push_back(at);
        Transform* parent = at->transform()->parent();
        at = parent ? parent->gameObject() : nullptr;
    }
    return chain;
}

bool contains(const std::vector<GameObject*>& chain, GameObject* object) {
    return std::find(chain.begin(), chain.end(), object) != chain.end();
}

}  // namespace

// With several enabled, the one at the front of the active list is current; disabling it takes it
// off the list.
EventSystem* EventSystem::current() {
    return ActiveList<EventSystem>::items().empty() ? nullptr
                                                    : ActiveList<EventSystem>::items().front();
}

void EventSystem::OnEnable() {
    ActiveList<EventSystem>::add(this);
}

void EventSystem::OnDisable() {
    ActiveList<EventSystem>::remove(this);
}

void EventSystem::raycastAll(Vector2 screen, std::vector<RaycastResult>& results) {
    results.clear();
    for (GraphicRaycaster* raycaster : GraphicRaycaster::active()) {
        raycaster->raycast(screen, results);
    }
    for (PhysicsRaycaster* raycaster : PhysicsRaycaster::active()) {
        raycaster->raycast(screen, results);
    }
    // Ties keep the order in which the raycasters reported them.
    std::stable_sort(results.begin(), results.end(), drawsAbove);
}

bool EventSystem::isPointerOverGameObject() const {
    for (const auto& [id, data] : pointers_) {
        if (data.pointerEnter) return true;
    }
    return false;
}

void EventSystem::setSelectedGameObject(GameObject* object) {
    if (selected_.get() == object) return;
    // Deselect goes out while the old object is still selected, Select once the new one is;
    // handlers that ask for the selection see it accordingly.
    ExecuteEvents::execute(selected_.get(), selectionData_, EventType::Deselect);
    selected_ = object;
    ExecuteEvents::execute(object, selectionData_, EventType::Select);
}

void EventSystem::process() {
    if (Input::touchCount() > 0) {
        for (int i = 0; i < Input::touchCount(); ++i) {
            const Touch* touch = Input::getTouch(i);
            PointerEventData& data = pointers_[touch->fingerId];
            data.pointerId = touch->fingerId;
            data.delta = touch->position - data.position;
            data.position = touch->position;
            bool released =
                touch->phase == TouchPhase::Ended || touch->phase == TouchPhase::Canceled;
            processPointer(data, touch->phase == TouchPhase::Began, released);
            if (released) {
                // A lifted finger points at nothing, so what it hovered gets its exit before the
                // pointer's data is erased.
                hover(data, nullptr);
                pointers_.erase(touch->fingerId);
            }
        }
    } else {
        PointerEventData& data = pointers_[kMousePointer];
        data.pointerId = kMousePointer;
        data.delta = Input::mousePosition() - data.position;
        data.position = Input::mousePosition();
        data.scrollDelta = Input::mouseScrollDelta();
        processPointer(data, Input::getMouseButtonDown(0), Input::getMouseButtonUp(0));
    }
    processSelection();
}

void EventSystem::processPointer(PointerEventData& data, bool pressed, bool released) {
    std::vector<RaycastResult> hits;
    raycastAll(data.position, hits);
    data.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    GameObject* current = data.pointerCurrentRaycast.gameObject.get();
    // Entering comes before a press on the object, leaving after a release.
    if (pressed) {
        hover(data, current);
        press(data, current);
    } else if (released) {
        release(data, current);
        hover(data, current);
    } else {
        drag(data);
        hover(data, current);
    }
    if (data.scrollDelta != 0) {
        ExecuteEvents::executeHierarchy(current, data, EventType::Scroll);
    }
}

void EventSystem::press(PointerEventData& data, GameObject* current) {
    data.eligibleForClick = true;
    // A new touch has no earlier position, so the delta computed in process is a jump from the
    // default one, not a movement.
    data.delta = Vector2::zero();
    data.dragging = false;
    data.used = false;
    data.pressPosition = data.position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;
    data.pressEventCamera = data.pointerCurrentRaycast.camera;
    // Copied before the selection changes below, so that the Deselect and Select events carry this
    // press.
    selectionData_ = data;
    // Pressing elsewhere drops the selection; a selectable selects itself on pointer down.
    GameObject* selectable = ExecuteEvents::getEventHandler(current, EventType::Select);
    if (selectable != selected_.get()) setSelectedGameObject(nullptr);
    GameObject* pressed = ExecuteEvents::executeHierarchy(current, data, EventType::PointerDown);
    // An object that handles clicks but not PointerDown still has to count as pressed, or release
    // would find nothing to click.
    if (!pressed) pressed = ExecuteEvents::getEventHandler(current, EventType::PointerClick);
    double now = Time::unscaledTime();
    if (pressed && pressed == data.pointerPress.get() &&
        now - data.clickTime < kDoubleClickSeconds) {
        ++data.clickCount;
    } else {
        data.clickCount = 1;
    }
    data.clickTime = now;
    data.pointerPress = pressed;
    data.rawPointerPress = current;
    data.pointerDrag = ExecuteEvents::getEventHandler(current, EventType::Drag);
    if (GameObject* drag = data.pointerDrag.get()) {
        ExecuteEvents::execute(drag, data, EventType::InitializePotentialDrag);
    }
}

void EventSystem::release(PointerEventData& data, GameObject* current) {
    GameObject* pressed = data.pointerPress.get();
    ExecuteEvents::execute(pressed, data, EventType::PointerUp);
    GameObject* clickHandler = ExecuteEvents::getEventHandler(current, EventType::PointerClick);
    // A click needs the release to resolve to the handler that was pressed, and no drag to have
    // cancelled it. endDrag clears the flag, so it comes after.
    if (pressed && pressed == clickHandler && data.eligibleForClick) {
        ExecuteEvents::execute(pressed, data, EventType::PointerClick);
    }
    endDrag(data);
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;
}

void EventSystem::endDrag(PointerEventData& data) {
    // A press that never passed the threshold got no BeginDrag and so gets no EndDrag.
    if (data.dragging) ExecuteEvents::execute(data.pointerDrag.get(), data, EventType::EndDrag);
    data.eligibleForClick = false;
    data.dragging = false;
    data.pointerDrag = nullptr;
}

void EventSystem::drag(PointerEventData& data) {
    GameObject* target = data.pointerDrag.get();
    if (!target) return;
    // The press was seen through a camera that is gone: positions can no longer be mapped.
    if (data.pressEventCamera.gone()) {
        endDrag(data);
        return;
    }
    if (!data.dragging) {
        float moved = (data.position - data.pressPosition).magnitude();
        // With a threshold of 10, a move of (6, 7), about 9.2 long, does not start a drag yet; (6,
        // 8) is exactly 10 and does.
        if (data.useDragThreshold && moved < static_cast<float>(dragThreshold_)) return;
        ExecuteEvents::execute(target, data, EventType::BeginDrag);
        data.dragging = true;
        // A handler may have handed the drag to another object.
        target = data.pointerDrag.get();
        // Dragging something other than the pressed object takes the press back: it gets its
        // PointerUp but no click. When both are the same object the click stays possible.
        if (data.pointerPress.get() != target) {
            ExecuteEvents::execute(data.pointerPress.get(), data, EventType::PointerUp);
            data.eligibleForClick = false;
            data.pointerPress = nullptr;
            data.rawPointerPress = nullptr;
        }
    }
    if (data.delta.sqrMagnitude() > 0 && target) {
        ExecuteEvents::execute(target, data, EventType::Drag);
    }
}

// Compares the chain of objects under the pointer with the chain hovered before, so only the
// difference is told. Moving from child B to child C of A exits B and enters C, while A gets
// neither.
void EventSystem::hover(PointerEventData& data, GameObject* current) {
    if (data.pointerEnter.get() == current) return;
    std::vector<GameObject*> now = current ? chainOf(current) : std::vector<GameObject*>{};
    std::vector<GameObject*> before;
    for (const auto& ref : data.hovered) {
        if (GameObject* object = ref.get()) before.push_back(object);
    }
    for (GameObject* object : before) {
        if (!contains(now, object)) ExecuteEvents::execute(object, data, EventType::PointerExit);
    }
    data.pointerEnter = current;
    data.enterEventCamera = data.pointerCurrentRaycast.camera;
    data.hovered.clear();
    // Backwards through the chain, so parents are entered before their children.
    for (auto it = now.rbegin(); it != now.rend(); ++it) {
        if (!contains(before, *it)) ExecuteEvents::execute(*it, data, EventType::PointerEnter);
        data.hovered.emplace_back(*it);
    }
}

void EventSystem::processSelection() {
    GameObject* selected = selected_.get();
    if (!selected) return;
    // Handlers may change the selection, so it is fetched again for each event that follows.
    ExecuteEvents::execute(selected, selectionData_, EventType::UpdateSelected);
    if (Input::getKeyDown("Return")) {
        ExecuteEvents::execute(selected_.get(), selectionData_, EventType::Submit);
    }
    if (Input::getKeyDown("Escape")) {
        ExecuteEvents::execute(selected_.get(), selectionData_, EventType::Cancel);
    }
}

void EventSystem::remapReferences(const CopyMap& copies) {
    copies.remap(selected_);
}

}  // namespace engine
