#pragma once

#include "engine/scene/Component.h"

namespace engine {

class Transform;

// Settings shared by every UI object below it: the alpha the graphics are drawn with, whether
// the controls take input and whether the graphics catch raycasts. Groups nest (alphas
// multiply, a switched-off flag wins) up to a group that ignores its parents.
class CanvasGroup : public Component {
  public:
    void readFields(const ComponentFields& fields) override;

    float alpha() const { return alpha_; }
    void setAlpha(float alpha);
    bool interactable() const { return interactable_; }
    void setInteractable(bool interactable);
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void setBlocksRaycasts(bool blocks) { blocksRaycasts_ = blocks; }
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void setIgnoreParentGroups(bool ignore) { ignoreParentGroups_ = ignore; }

    // What the running groups on and above `at` make of the objects there.
    static float alphaAt(const Transform& at);
    static bool interactableAt(const Transform& at);
    static bool blocksRaycastsAt(const Transform& at);

  protected:
    void OnEnable() override { refreshControls(); }
    void OnDisable() override { refreshControls(); }

  private:
    // The running controls below take the state that the groups give them now.
    void refreshControls() const;

    float alpha_ = 1;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

}  // namespace engine
