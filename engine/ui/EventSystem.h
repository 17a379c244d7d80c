#pragma once

#include <map>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RaycastResult.h"

namespace engine {

// Turns the frame's input into pointer events on the objects under the pointer (the mouse, or
// every touch when there are touches), keeps the selected object and sends it submit and
// update-selected events.
class EventSystem : public Component {
  public:
    static EventSystem* current();

    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    void setSelectedGameObject(GameObject* object);
    // Pixels the pointer moves before a drag begins.
    int pixelDragThreshold() const { return dragThreshold_; }
    void setPixelDragThreshold(int pixels) { dragThreshold_ = pixels; }

    // Everything under a screen point, top-most first: overlay canvases, then by camera.
    static void raycastAll(Vector2 screen, std::vector<RaycastResult>& results);
    // The mouse or the first touch is over a raycast target.
    bool isPointerOverGameObject() const;

    // One step of input processing (the component's Update).
    void process();

    void remapReferences(const CopyMap& copies) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override { process(); }

  private:
    void processPointer(PointerEventData& data, bool pressed, bool released);
    void press(PointerEventData& data, GameObject* current);
    void release(PointerEventData& data, GameObject* current);
    void drag(PointerEventData& data);
    void endDrag(PointerEventData& data);
    void hover(PointerEventData& data, GameObject* current);
    void processSelection();

    std::map<int, PointerEventData> pointers_;
    PointerEventData selectionData_;
    Ref<GameObject> selected_;
    int dragThreshold_ = 10;
};

}  // namespace engine
