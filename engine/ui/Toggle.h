#pragma once

#include "engine/scene/Ref.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class ToggleGroup;

// On or off, flipped by a click or a submit; shows its graphic while on. In a group, turning
// one on turns the others off.
class Toggle : public Selectable {
  public:
    void readFields(const ComponentFields& fields) override;
    void remapReferences(const CopyMap& copies) override;
    bool isOn() const { return isOn_; }
    void setIsOn(bool on) { set(on, true); }
    void setIsOnWithoutNotify(bool on) { set(on, false); }
    UIEvent<bool>& onValueChanged() { return onValueChanged_; }
    Graphic* graphic() const { return graphic_.get(); }
    void setGraphic(Graphic* graphic);
    ToggleGroup* group() const { return group_.get(); }
    void setGroup(ToggleGroup* group);

  protected:
    bool handlesMore(EventType type) const override;
    void onMore(EventType type, PointerEventData& data) override;
    void OnDisable() override;

  private:
    friend class ToggleGroup;
    void set(bool on, bool notify);
    void showGraphic();

    bool isOn_ = false;
    Ref<Graphic> graphic_;
    Ref<ToggleGroup> group_;
    UIEvent<bool> onValueChanged_;
};

}  // namespace engine
