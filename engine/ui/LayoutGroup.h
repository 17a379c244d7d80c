#pragma once

#include <vector>

#include "engine/render/TextGenerationSettings.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
};

// Places the active children of its rectangle (those without ignoreLayout) once per frame,
// after Update, or when asked.
class LayoutGroup : public UIBehaviour {
  public:
    void readFields(const ComponentFields& fields) override;
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    virtual void setLayout() = 0;
    // The size that holds the children as they would be placed, padding included.
    virtual Vector2 preferredBlockSize() const;

    // A child's preferred size: its layout element's, a text's or its own layout group's
    // preferred size, else its own.
    static Vector2 preferredSize(RectTransform& child);

  protected:
    void LateUpdate() override { setLayout(); }
    std::vector<RectTransform*> rectChildren() const;
    // Puts a child's rectangle at (x, y) from the parent's top left, with the given size.
    static void place(RectTransform& child, float x, float y, Vector2 size);
    // Where a block of `size` starts inside the padded rectangle along each axis.
    Vector2 blockStart(Vector2 size) const;
};

}  // namespace engine
